// The event table: the two lines above the rows, and the cells of a row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "events/event_record.h"
#include "text/line_end.h"
#include "text/short_text.h"

// The forced cell: " ****  " for a forced event, seven spaces otherwise.
constexpr ShortText ForcedText(std::uint8_t forced) {
  return StoreText(forced != 0 ? " ****  " : "       ");
}

// What a cell shows.
enum class CellContent : std::uint8_t {
  kStatus,     // three letters and a space, or nothing for a status without a name
  kStartTime,  // the stored characters of StartTime
  kLevel,      // ErrorLevel in three digits, with leading zeros
  kDays,       // bits 6 to 0 of Days, "X" set and "-" clear; bit 7 is never shown
  kForced,     // ForcedText
  kLastRun,    // the stored characters of LastRun, and the line end
};

// A cell of a row: the text written before it (a separator, as a write
// operation of its own; empty for none), the heading word over it, the
// most characters it has, and what it shows of the record.
struct RowCell {
  std::string_view before;
  std::string_view heading;
  std::uint8_t widest;
  CellContent content;
};

// The cells of a row, in the order they are written. Three may be narrower
// than their widest: the status cell is empty for a status without a name,
// and the start time and the last run are as long as their stored lengths.
// Short cells are not padded: they shift the rest of the row to the left.
// The last cell ends the row, so it carries the line end.
inline constexpr RowCell kRowCells[] = {
    {"", "STA", 4, CellContent::kStatus},
    {"", "Start", kStartTimeCapacity, CellContent::kStartTime},
    {" ", "EL", 3, CellContent::kLevel},
    {" ", "SMTWTFS", 7, CellContent::kDays},
    {" ", "Forced", 7, CellContent::kForced},
    {" ", "Last Run", kLastRunCapacity + kLineEnd.size(), CellContent::kLastRun},
};

// A row's write operations: each separator, then each cell, the last with
// the line end. The location a failed write reports follows an
// operation's place among them.
inline constexpr std::size_t kRowOperationCount = [] {
  std::size_t count = 0;
  for (const RowCell& cell : kRowCells) count += (cell.before.empty() ? 0 : 1) + 1;
  return count;
}();

// The longest row there is, every cell at its widest.
inline constexpr std::size_t kMaxRowLength = [] {
  std::size_t length = 0;
  for (const RowCell& cell : kRowCells) length += cell.before.size() + cell.widest;
  return length;
}();

// The heading and the rule are the program's fixed texts. The heading's
// words stand over the cells of a full row, each from its cell's first
// column with spaces between, and it is as long as that row; the rule is
// longer than any row.
inline constexpr char kHeadingLine[] = "STA Start EL  SMTWTFS Forced  Last Run";
inline constexpr std::size_t kRuleLength = 44;

constexpr bool HeadingStandsOverTheCells() {
  constexpr std::string_view heading = kHeadingLine;
  std::size_t column = 0;
  for (const RowCell& cell : kRowCells) {
    for (const char c : cell.before) {
      if (c != ' ' || heading[column++] != ' ') return false;
    }
    if (heading.substr(column, cell.heading.size()) != cell.heading) return false;
    for (std::size_t i = cell.heading.size(); i < cell.widest; ++i) {
      if (column + i < heading.size() && heading[column + i] != ' ') return false;
    }
    column += cell.widest;
  }
  return heading.size() == kMaxRowLength - kLineEnd.size();
}
static_assert(HeadingStandsOverTheCells(),
              "the heading's words stand over the cells of a full row");
static_assert(kRuleLength > kMaxRowLength - kLineEnd.size(), "the rule is longer than a row");

// The rule line below the heading: kRuleLength "-" characters.
ShortText RuleLine();

// Where each write operation of a row ends, in bytes from the row's start:
// operation i ends where operation i + 1 begins, and the last one, with the
// line end, where the row ends.
using RowOperationEnds = std::array<std::uint16_t, kRowOperationCount>;

// Writes the row for `record` at `text`, which has room for kMaxRowLength
// bytes, and returns where its write operations end.
RowOperationEnds PutEventRow(const EventRecord& record, char* text);
