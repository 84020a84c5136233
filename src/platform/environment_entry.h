// Environment entries as every system stores them: "NAME=value".
#pragma once

#include <string_view>

namespace platform {

// True when `entry` is named exactly `name` (case matters); *value is then
// what follows the "=", as stored.
inline bool EntryNamed(std::string_view entry, std::string_view name, std::string_view* value) {
  const bool named =
      entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=';
  if (named) {
    // remove_prefix, not substr: substr can throw, and the program links no
    // exception support.
    entry.remove_prefix(name.size() + 1);
    *value = entry;
  }
  return named;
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
