// The event table: the two lines above the rows and the cells of one row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "events/event_record.h"
#include "text/line_end.h"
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
// one together with the line end. The cells, in the order they are written:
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

inline constexpr std::size_t kStatusCellLength = 4;  // three letters and a space
inline constexpr std::size_t kErrorLevelDigits = 3;
inline constexpr std::size_t kShownDays = 7;  // bit 7 of Days is never shown
inline constexpr std::size_t kForcedCellLength = 7;

// The widest each cell can be, in the order of RowCell. The renderer is
// held to it at compile time (event_table.cpp), so the row's size below
// rests on the cells as they are really written.
inline constexpr std::size_t kWidestRowCells[] = {
    kStatusCellLength,
    kStartTimeCapacity,
    1,
    kErrorLevelDigits,
    1,
    kShownDays,
    1,
    kForcedCellLength,
    1,
    kLastRunCapacity + kLineEnd.size(),
};
static_assert(std::size(kWidestRowCells) == kRowCellCount);

constexpr std::size_t WidestRowLength() {
  std::size_t length = 0;
  for (const std::size_t width : kWidestRowCells) length += width;
  return length;
}
inline constexpr std::size_t kMaxRowLength = WidestRowLength();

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

inline std::string_view RowCellText(const EventRow& row, RowCell cell) {
  const auto index = static_cast<std::size_t>(cell);
  const std::size_t begin = index == 0 ? 0 : row.cell_ends[index - 1];
  return {row.text + begin, row.cell_ends[index] - begin};
}
