// Rendering of the event table's rule line and rows.
#include "events/event_table.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "text/text_functions.h"

namespace {

// The most characters the cell that shows `content` has.
constexpr std::size_t WidestCell(CellContent content) {
  for (const RowCell& cell : kRowCells) {
    if (cell.content == content) return cell.widest;
  }
  return 0;
}

constexpr std::size_t kLevelWidth = WidestCell(CellContent::kLevel);
constexpr std::size_t kDaysWidth = WidestCell(CellContent::kDays);
constexpr std::size_t kForcedWidth = WidestCell(CellContent::kForced);

// The level, days and forced cells have a fixed width and few values, and
// the text functions that render them make and copy whole texts; so the
// compiler renders every value with them once, into a table of cells.
template <std::size_t Width>
using Cell = std::array<char, Width>;

template <std::size_t Width, std::size_t Values, typename Render>
constexpr std::array<Cell<Width>, Values> MakeCellTable(Render render) {
  std::array<Cell<Width>, Values> table{};
  for (std::size_t value = 0; value < Values; ++value) {
    const ShortText cell = render(static_cast<std::uint8_t>(value));
    std::copy_n(cell.chars, Width, table[value].data());
  }
  return table;
}

constexpr auto kLevelCells = MakeCellTable<kLevelWidth, 256>(
    [](std::uint8_t level) { return ZeroPad(IntToStr(level), kLevelWidth); });
constexpr auto kDaysCells = MakeCellTable<kDaysWidth, 256>(
    [](std::uint8_t days) { return RightStr(DayMask(days), kDaysWidth); });
// Not forced, then forced.
constexpr auto kForcedCells = MakeCellTable<kForcedWidth, 2>(ForcedText);
static_assert(ForcedText(0).length == kForcedWidth && ForcedText(1).length == kForcedWidth);

constexpr std::size_t kStatusWidth = WidestCell(CellContent::kStatus);
constexpr Cell<kStatusWidth> kStatusNames[] = {
    {'D', 'E', 'L', ' '},  // kEventDeleted
    {'E', 'N', 'A', ' '},  // kEventEnabled
    {'D', 'I', 'S', ' '},  // kEventDisabled
};
static_assert(kEventDeleted == 0 && kEventEnabled == 1 && kEventDisabled == 2,
              "a status is the index of its name");

template <std::size_t Width>
char* PutCell(const Cell<Width>& cell, char* at) {
  return std::copy(cell.begin(), cell.end(), at);
}

// What a row shows of a stored text field: as many characters as its
// length byte says, at most its capacity. A length byte above the capacity
// is taken as the capacity, so a damaged record never shows a byte of the
// field after it. Every byte of the capacity is copied, one move of a size
// the compiler knows, and only the shown ones are kept; the copy stays in
// the row's room, which counts the field at its capacity.
template <std::size_t FieldSize>
char* PutShownText(const std::uint8_t (&field)[FieldSize], char* at) {
  std::copy_n(field + 1, FieldSize - 1, at);
  return at + std::min<std::size_t>(field[0], FieldSize - 1);
}

// Writes the cell that shows `content` of `record` at `at`, and returns
// where it ends.
char* PutCellContent(CellContent content, const EventRecord& record, char* at) {
  switch (content) {
    case CellContent::kStatus:
      if (record.Status >= std::size(kStatusNames)) return at;
      return PutCell(kStatusNames[record.Status], at);
    case CellContent::kStartTime: return PutShownText(record.StartTime, at);
    case CellContent::kLevel: return PutCell(kLevelCells[record.ErrorLevel], at);
    case CellContent::kDays: return PutCell(kDaysCells[record.Days], at);
    case CellContent::kForced: return PutCell(kForcedCells[record.Forced != 0 ? 1 : 0], at);
    case CellContent::kLastRun:
      at = PutShownText(record.LastRun, at);
      return std::copy(kLineEnd.begin(), kLineEnd.end(), at);
  }
  return at;
}

}  // namespace

ShortText RuleLine() { return Replicate(StoreText("-"), kRuleLength); }

RowOperationEnds PutEventRow(const EventRecord& record, char* text) {
  RowOperationEnds ends{};
  char* at = text;
  std::size_t operation = 0;
  const auto end_operation = [&] { ends[operation++] = static_cast<std::uint16_t>(at - text); };
  // Unrolled, so that each cell's separator and content are constants and
  // the switch above folds to the one case.
#pragma GCC unroll 8
  for (const RowCell& cell : kRowCells) {
    if (!cell.before.empty()) {
      at = std::copy(cell.before.begin(), cell.before.end(), at);
      end_operation();
    }
    at = PutCellContent(cell.content, record, at);
    end_operation();
  }
  return ends;
}
