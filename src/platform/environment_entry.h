// Environment entries as every system stores them: "NAME=value".
#pragma once

#include <string_view>

namespace platform {

// True when `entry` is named exactly `name` (case matters); *value is then
// what follows the "=", as stored.
//
// Neither starts_with nor substr: libstdc++ makes starts_with of substr,
// whose range check calls into the C++ run-time when it fails, and an
// unoptimised build keeps that call even where the check cannot fail. The
// program links no C++ run-time, so the call would leave its Debug build
// unlinkable. Indexing, remove_prefix and remove_suffix check nothing.
// (The other ways out are worse: defining the run-time's hook here would
// take a name that is libstdc++'s own, and optimising the Debug build would
// take away what it is for.)
inline bool EntryNamed(std::string_view entry, std::string_view name, std::string_view* value) {
  if (entry.size() <= name.size() || entry[name.size()] != '=') return false;
  std::string_view entry_name = entry;
  entry_name.remove_suffix(entry.size() - name.size());
  if (entry_name != name) return false;
  entry.remove_prefix(name.size() + 1);
  *value = entry;
  return true;
}

// The value of the first entry named exactly `name` in an environment
// block: entries ending in a zero byte, the block in an empty one. Empty
// when there is none.
inline std::string_view LookUpInBlock(const char* block, std::string_view name) {
  std::string_view value;
  for (const char* entry = block; *entry != '\0';) {
    const std::string_view text(entry);
    if (EntryNamed(text, name, &value)) return value;
    entry += text.size() + 1;
  }
  return {};
}

}  // namespace platform
