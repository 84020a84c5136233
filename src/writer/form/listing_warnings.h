// Values that a record may hold but that the listing cannot show as they
// are, which the host system may not mean: said as warnings by --check and
// --edit, never refused, since any byte is a record's.
#pragma once

#include <cstdint>

#include "events/event_record.h"
#include "writer/form/messages.h"

enum class ListingWarning : std::uint8_t {
  kStatusWithoutName,  // 3 to 255: the listing shows no status
  kDaysBitSeven,       // the listing shows bits 6 to 0 alone
  kStartTimeNotATime,  // not HH:MM, HH below 24 and MM below 60
  kLastRunNotADate,    // neither empty nor DD.MM.YY
};
inline constexpr ListingWarning kListingWarnings[] = {
    ListingWarning::kStatusWithoutName, ListingWarning::kDaysBitSeven,
    ListingWarning::kStartTimeNotATime, ListingWarning::kLastRunNotADate};

// Whether `record` holds what `warning` is about.
bool HasListingWarning(const EventRecord& record, ListingWarning warning);
// What `warning` says of `record`: the field, its value and why, without
// the line's place.
void AppendListingWarning(MessageText* message, const EventRecord& record, ListingWarning warning);
