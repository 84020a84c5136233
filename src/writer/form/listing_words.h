// The listing's own words for a status and for the days, which the text
// form takes in place of their numbers wherever a word stands for exactly
// one byte, and which the dump writes there, so that the text an operator
// edits reads as the listing does.
#pragma once

#include <cstdint>
#include <string_view>

// The statuses that the listing names, by their byte: 0, 1 and 2.
inline constexpr std::string_view kStatusNames[] = {"DEL", "ENA", "DIS"};
inline constexpr std::uint8_t kNamedStatuses = 3;

// A weekday pattern is seven characters, Sunday to Saturday, for bits 6
// to 0 of the days (bit 7 clear): "-" a day without, and for a day with,
// "X" as the listing shows it or the day's letter as the dump's comment
// did (S M T W T F S).
inline constexpr std::size_t kDayPatternLength = 7;
inline constexpr char kDayLetters[] = "SMTWTFS";

// The status byte that `word` names, exactly as the listing writes it.
bool ReadStatusName(std::string_view word, std::uint8_t* status);
// The days that the pattern `word` gives, in either form, a day at a time.
bool ReadDayPattern(std::string_view word, std::uint8_t* days);
// Writes the pattern of `days` (bit 7 clear) as the listing shows it, "X"
// and "-", to `out`, which has room for kDayPatternLength bytes.
void PutDayPattern(std::uint8_t days, char* out);
