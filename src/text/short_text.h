// ShortText: the program's one text type, a length byte and up to 255
// single-byte characters, as the host system stores texts on disk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::size_t kShortTextCapacity = 255;

// Bytes pass through unchanged: there is no character set and no
// terminating zero. Characters past `length` are zero and never read.
struct ShortText {
  std::uint8_t length = 0;
  char chars[kShortTextCapacity] = {};
};

// The text functions are constexpr so that tables of texts can be made by
// the compiler with the same functions the program uses at run time.

// Stores `text` into a ShortText: only its first 255 characters are kept.
constexpr ShortText StoreText(std::string_view text) {
  ShortText stored;
  const std::size_t kept = std::min(text.size(), kShortTextCapacity);
  std::copy_n(text.begin(), kept, stored.chars);
  stored.length = static_cast<std::uint8_t>(kept);
  return stored;
}

// `head` followed by `tail`, of which only the first 255 characters remain.
constexpr ShortText JoinTexts(const ShortText& head, const ShortText& tail) {
  ShortText joined = head;
  const std::size_t kept = std::min<std::size_t>(tail.length, kShortTextCapacity - head.length);
  std::copy_n(tail.chars, kept, joined.chars + head.length);
  joined.length = static_cast<std::uint8_t>(head.length + kept);
  return joined;
}

constexpr std::string_view TextView(const ShortText& text) { return {text.chars, text.length}; }
