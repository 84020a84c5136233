// Whether a text begins with another, by its bytes: std::string_view's own
// starts_with checks its range, and that check calls into the C++ run-time
// that the writer does not link.
#pragma once

#include <cstddef>
#include <string_view>

inline bool BeginsWith(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (text[i] != start[i]) return false;
  }
  return true;
}
