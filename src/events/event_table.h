// The event table: the two lines above the rows and the cells of one row.
#pragma once

#include <array>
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

// The forced cell: " ****  " for a forced event, seven spaces otherwise.
constexpr ShortText ForcedText(std::uint8_t forced) {
  return StoreText(forced != 0 ? " ****  " : "       ");
}

inline constexpr std::size_t kStatusCellLength = 4;  // three letters and a space
inline constexpr std::size_t kErrorLevelDigits = 3;
inline constexpr std::size_t kShownDays = 7;  // bit 7 of Days is never shown
inline constexpr std::size_t kForcedCellLength = 7;

// A row is written cell by cell, each cell one write operation, the last
// one together with the line end. This is the one list of the cells, in the
// order they are written; everything else that goes by cell (the widths
// below, the check after each cell and the location its report shows) is
// derived from a cell's place in it.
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

// The widest `cell` can be. The renderer is held to it at compile time
// (event_table.cpp), so the row's size below rests on the cells as they are
// really written.
constexpr std::size_t WidestCellLength(RowCell cell) {
  switch (cell) {
    case RowCell::kStatus: return kStatusCellLength;
    case RowCell::kStartTime: return kStartTimeCapacity;
    case RowCell::kErrorLevel: return kErrorLevelDigits;
    case RowCell::kDays: return kShownDays;
    case RowCell::kForced: return kForcedCellLength;
    case RowCell::kLastRun: return kLastRunCapacity + kLineEnd.size();
    case RowCell::kSpaceAfterStartTime:
    case RowCell::kSpaceAfterErrorLevel:
    case RowCell::kSpaceAfterDays:
    case RowCell::kSpaceAfterForced: return 1;
  }
  return 0;
}

constexpr std::size_t WidestRowLength() {
  std::size_t length = 0;
  for (std::size_t cell = 0; cell < kRowCellCount; ++cell) {
    length += WidestCellLength(static_cast<RowCell>(cell));
  }
  return length;
}
inline constexpr std::size_t kMaxRowLength = WidestRowLength();

// The widths of the cells whose width varies from row to row; every other
// cell is as wide as WidestCellLength says.
struct RowShape {
  std::uint8_t status;      // 0 or kStatusCellLength
  std::uint8_t start_time;  // 0 to kStartTimeCapacity
  std::uint8_t last_run;    // 0 to kLastRunCapacity, without the line end
};

constexpr std::size_t CellLength(const RowShape& shape, RowCell cell) {
  switch (cell) {
    case RowCell::kStatus: return shape.status;
    case RowCell::kStartTime: return shape.start_time;
    case RowCell::kLastRun: return shape.last_run + kLineEnd.size();
    default: return WidestCellLength(cell);
  }
}

// Where each cell of a row ends: cell i ends where cell i + 1 begins, at
// `RowCellEnds[i]` bytes from the row's start. The last cell includes the
// line end.
using RowCellEnds = std::array<std::uint16_t, kRowCellCount>;

constexpr RowCellEnds CellEnds(const RowShape& shape) {
  RowCellEnds ends{};
  std::size_t end = 0;
  for (std::size_t cell = 0; cell < kRowCellCount; ++cell) {
    end += CellLength(shape, static_cast<RowCell>(cell));
    ends[cell] = static_cast<std::uint16_t>(end);
  }
  return ends;
}

constexpr std::size_t RowLength(const RowShape& shape) {
  return shape.status + shape.start_time + shape.last_run + kMaxRowLength - kStatusCellLength -
         kStartTimeCapacity - kLastRunCapacity;
}

// Writes the row for `record` at `text`, which has room for kMaxRowLength
// bytes (bytes past the row's end may be written too), and returns its
// shape. Short fields are not padded: they shift the rest of the row to
// the left.
RowShape PutEventRow(const EventRecord& record, char* text);

// A row on its own, for a look at it as a whole.
struct EventRow {
  char text[kMaxRowLength];
  RowCellEnds cell_ends;
};
EventRow RenderEventRow(const EventRecord& record);

inline std::string_view RowText(const EventRow& row) {
  return {row.text, row.cell_ends[kRowCellCount - 1]};
}
