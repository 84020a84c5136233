// The event table: the two lines above the rows and the cells of one row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The longest row: every cell at its widest, and the line end.
inline constexpr std::size_t kMaxRowLength = 4 + 5 + 1 + 3 + 1 + 7 + 1 + 7 + 1 + 8 + 2;

// The cells of a row lie one after another in `text`; cell i ends where
// cell i + 1 begins, at `cell_ends[i]`. The last cell includes the line end.
struct EventRow {
  char text[kMaxRowLength];
  std::uint8_t cell_ends[kRowCellCount];
};

// The row for `record`. Short fields are not padded: they shift the rest of
// the row to the left.
EventRow RenderEventRow(const EventRecord& record);

inline std::string_view RowText(const EventRow& row) {
  return {row.text, row.cell_ends[kRowCellCount - 1]};
}

inline std::string_view RowCell(const EventRow& row, std::size_t cell) {
  const std::size_t begin = cell == 0 ? 0 : row.cell_ends[cell - 1];
  return {row.text + begin, row.cell_ends[cell] - begin};
}
