// What a message shows of a text, as a string for the tests' comparisons
// and failure messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "writer/form/messages.h"

inline std::string Quoted(std::string_view text, EscapedBytes escaped = EscapedBytes::kControl,
                          std::size_t shown_bytes = kShownBytes) {
  MessageText message;
  AppendQuoted(&message, text, escaped, shown_bytes);
  return std::string(TextOf(message));
}

// Whether a message would show every byte of `text` as it is.
inline bool ShowsAsItIs(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = ShownSequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}
