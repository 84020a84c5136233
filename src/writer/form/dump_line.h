// Writing a record as a line of the schedule's text form: the dump.
#pragma once

#include <cstddef>
#include <string_view>

#include "events/event_record.h"

// The longest line FormatScheduleLine makes, its line end included.
constexpr std::size_t kLongestFormattedLine = 160;
// Writes the line that ParseScheduleLine reads as `record`, with its line
// end ("\n"), to `line`, which has room for kLongestFormattedLine bytes;
// returns its length. The status and the days are the listing's words
// where it has them (listing_words.h), numbers elsewhere; texts are shown
// as stored, with the bytes that messages escape (and '"') as \xNN.
std::size_t FormatScheduleLine(const EventRecord& record, char* line);
// The comment line that names the fields, with its line end.
constexpr std::string_view kFormattedHeading =
    "# status, start time, level, days, forced, last run\n";
