// The event table: the two lines above the rows, and the cells of a row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "events/event_record.h"
#include "text/line_end.h"
#include "text/short_text.h"

// Column headings over a full row; the rule is six characters longer.
inline constexpr char kHeadingLine[] = "STA Start EL  SMTWTFS Forced  Last Run";
inline constexpr std::size_t kRuleLength = 44;

// The rule line below the heading: kRuleLength "-" characters.
ShortText RuleLine();

// The forced cell: " ****  " for a forced event, seven spaces otherwise.
constexpr ShortText ForcedText(std::uint8_t forced) {
  return StoreText(forced != 0 ? " ****  " : "       ");
}

// A row is written cell by cell, each cell one write operation, the last
// one together with the line end, in this order. The location a failed
// write of a cell reports follows its place here.
enum class RowCell : std::uint8_t {
  kStatus,
  kStartTime,
  kSpaceAfterStartTime,
  kErrorLevel,
  kSpaceAfterErrorLevel,
  kDays,
  kSpaceAfterDays,
  kForced,
  kSpaceAfterForced,
  kLastRun,  // with the line end
};
inline constexpr std::size_t kRowCellCount = static_cast<std::size_t>(RowCell::kLastRun) + 1;

// The widest each cell can be, in the order of RowCell. Three cells may be
// narrower: the status cell is empty for a status without a name, and the
// start time and the last run are as long as their stored lengths. Every
// other cell always has its width.
inline constexpr std::uint8_t kWidestCells[kRowCellCount] = {
    4,  // status: three letters and a space
    kStartTimeCapacity,
    1,
    3,  // level: three digits
    1,
    7,  // days: bits 6 to 0 of Days; bit 7 is never shown
    1,
    7,  // forced: ForcedText
    1,
    kLastRunCapacity + kLineEnd.size(),
};

constexpr std::size_t WidestCell(RowCell cell) {
  return kWidestCells[static_cast<std::size_t>(cell)];
}

// The longest row there is, every cell at its widest.
inline constexpr std::size_t kMaxRowLength = [] {
  std::size_t length = 0;
  for (const std::uint8_t width : kWidestCells) length += width;
  return length;
}();

// Writes the row for `record` at `text`, which has room for kMaxRowLength
// bytes (bytes past the row's end may be written too), and returns its
// length. Short fields are not padded: they shift the rest of the row to
// the left.
std::size_t PutEventRow(const EventRecord& record, char* text);

// Where each cell of the row for `record` ends, in bytes from the row's
// start: cell i ends where cell i + 1 begins, and the last one, with the
// line end, where the row ends.
using RowCellEnds = std::array<std::uint16_t, kRowCellCount>;
RowCellEnds CellEnds(const EventRecord& record);
