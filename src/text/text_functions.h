// Pure functions that build texts. Each returns a new text, leaves its
// arguments alone, and is defined for every argument: a join that would pass
// 255 characters keeps the first 255, at every step.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "text/short_text.h"

// `count` copies of `text`, one after another.
constexpr ShortText Replicate(const ShortText& text, std::uint8_t count) {
  ShortText result;
  for (std::uint8_t i = 0; i < count; ++i) result = JoinTexts(result, text);
  return result;
}

// `count` spaces.
constexpr ShortText Spaces(std::uint8_t count) { return Replicate(StoreText(" "), count); }

// The last `count` characters of `text`, or all of it when it is shorter.
constexpr ShortText RightStr(const ShortText& text, std::uint8_t count) {
  // The substring from position length - count + 1 (1-based), where a
  // start before the first character counts as the first.
  const int start = std::max(1, text.length - count + 1);
  const std::size_t kept = text.length - static_cast<std::size_t>(start) + 1;
  return StoreText({text.chars + start - 1, std::min<std::size_t>(kept, count)});
}

// `value` in decimal: a "-" for negative values, no leading zeros.
constexpr ShortText IntToStr(std::int16_t value) {
  // Digits are produced from the magnitude as an int, so -32768 has no
  // overflow to avoid.
  int magnitude = value < 0 ? -static_cast<int>(value) : value;
  char digits[6] = {};
  std::size_t first = sizeof digits;
  do {
    digits[--first] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--first] = '-';
  return StoreText({digits + first, sizeof digits - first});
}

// `text` padded on the left with "0" to `count` characters, or cut to its
// last `count` characters. Built as zeros joined with `text`, so once
// `count` plus the length passes 255 the join has already cut `text`'s end.
constexpr ShortText ZeroPad(const ShortText& text, std::uint8_t count) {
  return RightStr(JoinTexts(Replicate(StoreText("0"), count), text), count);
}

// Eight characters for bits 7 down to 0 of `bits`: "X" set, "-" clear.
// Higher bits are ignored.
constexpr ShortText DayMask(std::uint16_t bits) {
  ShortText mask = StoreText("XXXXXXXX");
  for (int bit = 7; bit >= 0; --bit) {
    if ((bits & (1U << bit)) == 0) mask.chars[7 - bit] = '-';
  }
  return mask;
}

// `path` with a backslash appended when it is not empty and does not
// already end in one. No other separator is recognised.
constexpr ShortText AddBackslash(const ShortText& path) {
  if (path.length == 0 || path.chars[path.length - 1] == '\\') return path;
  return JoinTexts(path, StoreText("\\"));
}
