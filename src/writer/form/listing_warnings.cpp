// The values that the listing cannot show as they are.
#include "writer/form/listing_warnings.h"

#include <string_view>

#include "writer/form/listing_words.h"

namespace {

std::string_view TextOf(const std::uint8_t* field, std::size_t capacity) {
  const std::size_t length = field[0] < capacity ? field[0] : capacity;
  return {reinterpret_cast<const char*>(field + 1), length};
}

// The two decimal digits at `at`, or -1.
int TwoDigits(std::string_view text, std::size_t at) {
  const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  if (!digit(at) || !digit(at + 1)) return -1;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool IsTimeOfDay(const EventRecord& record) {
  if (record.StartTime[0] != 5) return false;
  const std::string_view time = TextOf(record.StartTime, kStartTimeCapacity);
  const int hours = TwoDigits(time, 0);
  const int minutes = TwoDigits(time, 3);
  return time[2] == ':' && hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60;
}

bool IsEmptyOrADate(const EventRecord& record) {
  if (record.LastRun[0] == 0) return true;
  if (record.LastRun[0] != 8) return false;
  const std::string_view date = TextOf(record.LastRun, kLastRunCapacity);
  const int day = TwoDigits(date, 0);
  const int month = TwoDigits(date, 3);
  return date[2] == '.' && date[5] == '.' && TwoDigits(date, 6) >= 0 && day >= 1 && day <= 31 &&
         month >= 1 && month <= 12;
}

void AppendFieldText(MessageText* message, const std::uint8_t* field, std::size_t capacity) {
  AppendQuoted(message, TextOf(field, capacity));
}

}  // namespace

bool HasListingWarning(const EventRecord& record, ListingWarning warning) {
  switch (warning) {
    case ListingWarning::kStatusWithoutName: return record.Status >= kNamedStatuses;
    case ListingWarning::kDaysBitSeven: return (record.Days & 0x80) != 0;
    case ListingWarning::kStartTimeNotATime: return !IsTimeOfDay(record);
    case ListingWarning::kLastRunNotADate: return !IsEmptyOrADate(record);
  }
  return false;
}

void AppendListingWarning(MessageText* message, const EventRecord& record, ListingWarning warning) {
  switch (warning) {
    case ListingWarning::kStatusWithoutName:
      AppendText(message, "status: ");
      AppendNumber(message, record.Status);
      AppendText(message, ": not ENA, DIS or DEL, and the listing shows no status for it");
      return;
    case ListingWarning::kDaysBitSeven:
      AppendText(message,
                 "days: bit 7 (0x80) is set, which no weekday is and the listing "
                 "does not show");
      return;
    case ListingWarning::kStartTimeNotATime:
      AppendText(message, "start time: ");
      AppendFieldText(message, record.StartTime, kStartTimeCapacity);
      AppendText(message, ": not a time of day written HH:MM (00:00 to 23:59)");
      return;
    case ListingWarning::kLastRunNotADate:
      AppendText(message, "last run: ");
      AppendFieldText(message, record.LastRun, kLastRunCapacity);
      AppendText(message, ": neither empty nor a date written DD.MM.YY");
      return;
  }
}
