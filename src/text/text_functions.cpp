// Pure text-building functions over ShortText.
#include "text/text_functions.h"

#include <algorithm>
#include <cstddef>

ShortText Replicate(const ShortText& text, std::uint8_t count) {
  ShortText result;
  for (std::uint8_t i = 0; i < count; ++i) result = JoinTexts(result, text);
  return result;
}

ShortText Spaces(std::uint8_t count) { return Replicate(StoreText(" "), count); }

ShortText RightStr(const ShortText& text, std::uint8_t count) {
  // The substring from position length - count + 1 (1-based), where a
  // start before the first character counts as the first.
  const int start = std::max(1, text.length - count + 1);
  const std::size_t kept = text.length - static_cast<std::size_t>(start) + 1;
  return StoreText(TextView(text).substr(start - 1), std::min<std::size_t>(kept, count));
}

ShortText IntToStr(std::int16_t value) {
  // Digits are produced from the magnitude as an int, so -32768 has no
  // overflow to avoid.
  int magnitude = value < 0 ? -static_cast<int>(value) : value;
  char digits[6];
  std::size_t first = sizeof digits;
  do {
    digits[--first] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--first] = '-';
  return StoreText({digits + first, sizeof digits - first});
}

ShortText ZeroPad(const ShortText& text, std::uint8_t count) {
  return RightStr(JoinTexts(Replicate(StoreText("0"), count), text), count);
}

ShortText DayMask(std::uint16_t bits) {
  ShortText mask = StoreText("XXXXXXXX");
  for (int bit = 7; bit >= 0; --bit) {
    if ((bits & (1U << bit)) == 0) mask.chars[7 - bit] = '-';
  }
  return mask;
}

ShortText AddBackslash(const ShortText& path) {
  if (path.length == 0 || path.chars[path.length - 1] == '\\') return path;
  return JoinTexts(path, StoreText("\\"));
}
