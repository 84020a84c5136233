// The event table: the two lines above the rows and the cells of one row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "events/event_record.h"
#include "text/short_text.h"

// Column headings over a full row; the rule is six characters longer.
inline constexpr char kHeadingLine[] = "STA Start EL  SMTWTFS Forced  Last Run";
inline constexpr std::size_t kRuleLength = 44;
static_assert(sizeof kHeadingLine - 1 == 38);

// The rule line below the heading: kRuleLength "-" characters.
ShortText RuleLine();

// " ****  " for a forced event, seven spaces otherwise.
ShortText ForcedText(std::uint8_t forced);

// A row is written cell by cell, each cell one write operation, the last
// one together with the line end. The cells, in order: status, start time,
// space, level, space, days, space, forced, space, last run.
inline constexpr std::size_t kRowCellCount = 10;

using EventRow = std::array<ShortText, kRowCellCount>;

// The cells of the row for `record`, in the order they are written. Short
// fields are not padded: they shift the rest of the row to the left.
EventRow RenderEventRow(const EventRecord& record);
