// ShortText: the program's one text type, a length byte and up to 255
// single-byte characters, as the host system stores texts on disk.
#pragma once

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

// Stores `text` into a ShortText of the given capacity: only its first
// `capacity` characters are kept (at most 255).
ShortText StoreText(std::string_view text, std::size_t capacity = kShortTextCapacity);

// `head` followed by `tail`, of which only the first 255 characters remain.
ShortText JoinTexts(const ShortText& head, const ShortText& tail);

inline std::string_view TextView(const ShortText& text) { return {text.chars, text.length}; }
