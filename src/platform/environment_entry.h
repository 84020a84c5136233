// Environment entries as both platforms store them: "NAME=value".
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

}  // namespace platform
