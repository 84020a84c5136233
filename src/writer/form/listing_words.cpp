// Reading and writing the listing's words for a status and for the days.
#include "writer/form/listing_words.h"

bool ReadStatusName(std::string_view word, std::uint8_t* status) {
  for (std::uint8_t byte = 0; byte < kNamedStatuses; ++byte) {
    if (word == kStatusNames[byte]) {
      *status = byte;
      return true;
    }
  }
  return false;
}

bool ReadDayPattern(std::string_view word, std::uint8_t* days) {
  if (word.size() != kDayPatternLength) return false;
  std::uint8_t bits = 0;
  for (std::size_t day = 0; day < kDayPatternLength; ++day) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1U << (kDayPatternLength - 1 - day));
    if (word[day] == 'X' || word[day] == kDayLetters[day]) {
      bits |= bit;
    } else if (word[day] != '-') {
      return false;
    }
  }
  *days = bits;
  return true;
}

void PutDayPattern(std::uint8_t days, char* out) {
  for (std::size_t day = 0; day < kDayPatternLength; ++day) {
    out[day] = (days >> (kDayPatternLength - 1 - day) & 1) != 0 ? 'X' : '-';
  }
}
