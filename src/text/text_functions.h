// Pure functions that build texts. Each returns a new text, leaves its
// arguments alone, and is defined for every argument: a join that would pass
// 255 characters keeps the first 255, at every step.
#pragma once

#include <cstdint>

#include "text/short_text.h"

// `count` copies of `text`, one after another.
ShortText Replicate(const ShortText& text, std::uint8_t count);

// `count` spaces.
ShortText Spaces(std::uint8_t count);

// The last `count` characters of `text`, or all of it when it is shorter.
ShortText RightStr(const ShortText& text, std::uint8_t count);

// `value` in decimal: a "-" for negative values, no leading zeros.
ShortText IntToStr(std::int16_t value);

// `text` padded on the left with "0" to `count` characters, or cut to its
// last `count` characters. Built as zeros joined with `text`, so once
// `count` plus the length passes 255 the join has already cut `text`'s end.
ShortText ZeroPad(const ShortText& text, std::uint8_t count);

// Eight characters for bits 7 down to 0 of `bits`: "X" set, "-" clear.
// Higher bits are ignored.
ShortText DayMask(std::uint16_t bits);

// `path` with a backslash appended when it is not empty and does not
// already end in one. No other separator is recognised.
ShortText AddBackslash(const ShortText& path);
