// Rendering of the event table's rule line and rows.
#include "events/event_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

#include "text/text_functions.h"

namespace {

// A cell of fixed width for each value of a field, from 0 up.
template <std::size_t Width, std::size_t Values = 256>
using CellTable = std::array<std::array<char, Width>, Values>;

template <std::size_t Width, std::size_t Values = 256, typename Render>
constexpr CellTable<Width, Values> MakeCellTable(Render render) {
  CellTable<Width, Values> table{};
  for (std::size_t value = 0; value < Values; ++value) {
    const ShortText cell = render(static_cast<std::uint8_t>(value));
    std::copy_n(cell.chars, Width, table[value].data());
  }
  return table;
}

constexpr std::size_t kLevelWidth = WidestCell(RowCell::kErrorLevel);
constexpr std::size_t kDaysWidth = WidestCell(RowCell::kDays);
constexpr std::size_t kForcedWidth = WidestCell(RowCell::kForced);

// Rows are many and the level and days cells take only 256 values each, so
// the compiler renders every one of them with the text functions, once.
// Each is stored behind the one-space cell that comes before it in a row,
// so that the two are one move into the row; so is the forced cell.
constexpr CellTable<1 + kLevelWidth> kSpaceAndLevelCells = MakeCellTable<1 + kLevelWidth>(
    [](std::uint8_t level) { return JoinTexts(Spaces(1), ZeroPad(IntToStr(level), kLevelWidth)); });
constexpr CellTable<1 + kDaysWidth> kSpaceAndDayCells = MakeCellTable<1 + kDaysWidth>(
    [](std::uint8_t days) { return JoinTexts(Spaces(1), RightStr(DayMask(days), kDaysWidth)); });
// Not forced, then forced.
constexpr CellTable<1 + kForcedWidth, 2> kSpaceAndForcedCells = MakeCellTable<1 + kForcedWidth, 2>(
    [](std::uint8_t forced) { return JoinTexts(Spaces(1), ForcedText(forced)); });
static_assert(ForcedText(0).length == kForcedWidth && ForcedText(1).length == kForcedWidth,
              "the forced cell is copied at its width");

// Three letters and a space, or nothing for a status the table has no name for.
constexpr std::size_t kStatusWidth = WidestCell(RowCell::kStatus);
constexpr char kStatusNames[][kStatusWidth] = {
    {'D', 'E', 'L', ' '},  // kEventDeleted
    {'E', 'N', 'A', ' '},  // kEventEnabled
    {'D', 'I', 'S', ' '},  // kEventDisabled
};
static_assert(kEventDeleted == 0 && kEventEnabled == 1 && kEventDisabled == 2,
              "a status is the index of its name");

bool HasStatusName(std::uint8_t status) { return status < std::size(kStatusNames); }

// What a row shows of a stored text field: as many characters as its
// length byte says, at most its capacity. A length byte above the capacity
// is taken as the capacity, so a damaged record never shows a byte of the
// field after it.
template <std::size_t FieldSize>
std::size_t ShownLength(const std::uint8_t (&field)[FieldSize]) {
  return std::min<std::size_t>(field[0], FieldSize - 1);
}

template <std::size_t Size>
char* Put(char* at, const std::array<char, Size>& cell) {
  std::memcpy(at, cell.data(), Size);
  return at + Size;
}

// A stored text field: every byte of its capacity is copied, which is one
// fixed-size move, and only the characters it shows are kept. The full
// copy stays inside the row's room because the widest row counts the field
// at its capacity.
template <std::size_t FieldSize>
char* PutStored(char* at, const std::uint8_t (&field)[FieldSize]) {
  std::memcpy(at, field + 1, FieldSize - 1);
  return at + ShownLength(field);
}

}  // namespace

ShortText RuleLine() { return Replicate(StoreText("-"), kRuleLength); }

std::size_t PutEventRow(const EventRecord& record, char* text) {
  char* at = text;
  if (HasStatusName(record.Status)) {
    std::memcpy(at, kStatusNames[record.Status], kStatusWidth);
    at += kStatusWidth;
  }
  at = PutStored(at, record.StartTime);
  at = Put(at, kSpaceAndLevelCells[record.ErrorLevel]);
  at = Put(at, kSpaceAndDayCells[record.Days]);
  at = Put(at, kSpaceAndForcedCells[record.Forced != 0 ? 1 : 0]);
  *at++ = ' ';
  at = PutStored(at, record.LastRun);
  at = std::copy(kLineEnd.begin(), kLineEnd.end(), at);
  return static_cast<std::size_t>(at - text);
}

RowCellEnds CellEnds(const EventRecord& record) {
  std::array<std::size_t, kRowCellCount> widths{};
  std::copy(std::begin(kWidestCells), std::end(kWidestCells), widths.begin());
  widths[static_cast<std::size_t>(RowCell::kStatus)] =
      HasStatusName(record.Status) ? kStatusWidth : 0;
  widths[static_cast<std::size_t>(RowCell::kStartTime)] = ShownLength(record.StartTime);
  widths[static_cast<std::size_t>(RowCell::kLastRun)] =
      ShownLength(record.LastRun) + kLineEnd.size();
  RowCellEnds ends{};
  std::size_t end = 0;
  for (std::size_t cell = 0; cell < kRowCellCount; ++cell) {
    end += widths[cell];
    ends[cell] = static_cast<std::uint16_t>(end);
  }
  return ends;
}
