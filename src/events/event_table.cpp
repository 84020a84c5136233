// Rendering of the event table's rule line and rows.
#include "events/event_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "text/text_functions.h"

namespace {

// A cell of fixed width for every value of a one-byte field.
template <std::size_t Width>
using CellTable = std::array<std::array<char, Width>, 256>;

template <std::size_t Width, typename Render>
constexpr CellTable<Width> MakeCellTable(Render render) {
  CellTable<Width> table{};
  for (std::size_t value = 0; value < table.size(); ++value) {
    const ShortText cell = render(static_cast<std::uint8_t>(value));
    std::copy_n(cell.chars, Width, table[value].data());
  }
  return table;
}

// Rows are many and the level and days cells take only 256 values each, so
// the compiler renders every one of them with the text functions, once.
// Each is stored behind the one-space cell that comes before it in a row,
// so that the two are one move into the row.
constexpr CellTable<1 + kErrorLevelDigits> kSpaceAndLevelCells =
    MakeCellTable<1 + kErrorLevelDigits>([](std::uint8_t level) {
      return JoinTexts(Spaces(1), ZeroPad(IntToStr(level), kErrorLevelDigits));
    });
constexpr CellTable<1 + kShownDays> kSpaceAndDayCells = MakeCellTable<1 + kShownDays>(
    [](std::uint8_t days) { return JoinTexts(Spaces(1), RightStr(DayMask(days), kShownDays)); });

// Three letters and a space, or nothing for a status the table has no name for.
constexpr char kStatusNames[][kStatusCellLength] = {
    {'D', 'E', 'L', ' '},  // kEventDeleted
    {'E', 'N', 'A', ' '},  // kEventEnabled
    {'D', 'I', 'S', ' '},  // kEventDisabled
};
static_assert(kEventDeleted == 0 && kEventEnabled == 1 && kEventDisabled == 2);

// The forced cell behind the one-space cell before it, for one move: not
// forced, then forced.
constexpr std::array<std::array<char, 1 + kForcedCellLength>, 2> kSpaceAndForcedCells = [] {
  std::array<std::array<char, 1 + kForcedCellLength>, 2> cells{};
  for (std::uint8_t forced = 0; forced < 2; ++forced) {
    const ShortText cell = JoinTexts(Spaces(1), ForcedText(forced));
    std::copy_n(cell.chars, cells[forced].size(), cells[forced].data());
  }
  return cells;
}();
static_assert(ForcedText(0).length == kForcedCellLength &&
              ForcedText(1).length == kForcedCellLength);

// Bytes into the row: one fixed-size move at run time, and a loop the
// compiler can follow when it checks the renderer.
template <typename Byte>
constexpr void CopyBytes(char* to, const Byte* from, std::size_t count) {
  if (std::is_constant_evaluated()) {
    std::copy_n(from, count, to);
  } else {
    std::memcpy(to, from, count);
  }
}

// The row is built left to right; each cell ends where the next begins.
// The widths that vary are kept in `shape`. When the compiler checks the
// renderer, `checked_ends` also records where each cell really ended.
struct RowBuilder {
  char* text;
  std::size_t length;
  RowShape shape;
  std::uint16_t* checked_ends;

  constexpr void Put(std::string_view cell) {
    CopyBytes(text + length, cell.data(), cell.size());
    length += cell.size();
  }

  // A stored text field: every byte of its capacity is copied, which is one
  // fixed-size move, and only its meaningful characters are kept. A length
  // byte above the capacity is taken as the capacity, so a damaged record
  // never shows a byte of the field after it. The full copy stays inside
  // the row's room because the widest row counts the field at its capacity.
  template <std::size_t FieldSize>
  constexpr std::uint8_t PutStored(const std::uint8_t (&field)[FieldSize]) {
    constexpr std::size_t capacity = FieldSize - 1;
    CopyBytes(text + length, field + 1, capacity);
    const std::uint8_t kept = field[0] < capacity ? field[0] : capacity;
    length += kept;
    return kept;
  }

  constexpr void PutStatus(std::uint8_t status) {
    if (status >= std::size(kStatusNames)) return;
    CopyBytes(text + length, kStatusNames[status], kStatusCellLength);
    length += kStatusCellLength;
    shape.status = kStatusCellLength;
  }

  // A one-space cell and the cell after it, as a table holds them both.
  template <std::size_t Width>
  constexpr void PutAfterSpace(const std::array<char, Width>& space_and_cell, RowCell space,
                               RowCell cell) {
    CopyBytes(text + length, space_and_cell.data(), Width);
    length += 1;
    EndCell(space);
    length += Width - 1;
    EndCell(cell);
  }

  constexpr void EndCell(RowCell cell) const {
    if (std::is_constant_evaluated() && checked_ends != nullptr) {
      checked_ends[static_cast<std::size_t>(cell)] = static_cast<std::uint16_t>(length);
    }
  }
};

constexpr RowShape PutRow(const EventRecord& record, RowBuilder builder) {
  builder.PutStatus(record.Status);
  builder.EndCell(RowCell::kStatus);
  builder.shape.start_time = builder.PutStored(record.StartTime);
  builder.EndCell(RowCell::kStartTime);
  builder.PutAfterSpace(kSpaceAndLevelCells[record.ErrorLevel], RowCell::kSpaceAfterStartTime,
                        RowCell::kErrorLevel);
  builder.PutAfterSpace(kSpaceAndDayCells[record.Days], RowCell::kSpaceAfterErrorLevel,
                        RowCell::kDays);
  builder.PutAfterSpace(kSpaceAndForcedCells[record.Forced != 0 ? 1 : 0], RowCell::kSpaceAfterDays,
                        RowCell::kForced);
  builder.Put(" ");
  builder.EndCell(RowCell::kSpaceAfterForced);
  builder.shape.last_run = builder.PutStored(record.LastRun);
  builder.Put(kLineEnd);
  builder.EndCell(RowCell::kLastRun);
  return builder.shape;
}

constexpr EventRow RenderRow(const EventRecord& record) {
  EventRow row{};
  row.cell_ends = CellEnds(PutRow(record, {row.text, 0, {}, nullptr}));
  return row;
}

// Where the renderer really ended each cell, and where the shape it gives
// says they end, must agree.
constexpr bool EndsAgree(const EventRecord& record) {
  EventRow row{};
  RowCellEnds recorded{};
  const RowShape shape = PutRow(record, {row.text, 0, {}, recorded.data()});
  return recorded == CellEnds(shape) && RowLength(shape) == recorded.back();
}
constexpr EventRecord kShortestRecord = {
    .Status = 3, .StartTime = {0}, .ErrorLevel = 0, .Days = 0, .Forced = 1, .LastRun = {0}};

// The widest row there is, a named status and both texts at their
// capacity, must have every cell exactly as wide as WidestCellLength says,
// cell by cell in the order of RowCell; and the renderer's own cell ends
// must be the ones its shape gives. That holds the renderer to the order
// of the cells and to the size of the row.
constexpr bool HasWidestCells(const EventRow& row) {
  std::size_t begin = 0;
  for (std::size_t cell = 0; cell < kRowCellCount; ++cell) {
    if (row.cell_ends[cell] < begin ||
        row.cell_ends[cell] - begin != WidestCellLength(static_cast<RowCell>(cell))) {
      return false;
    }
    begin = row.cell_ends[cell];
  }
  return begin == kMaxRowLength;
}
constexpr EventRecord kWidestRecord = {
    .Status = kEventEnabled,
    .StartTime = {kStartTimeCapacity},
    .ErrorLevel = 0,
    .Days = 0,
    .Forced = 0,
    .LastRun = {kLastRunCapacity},
};
static_assert(HasWidestCells(RenderRow(kWidestRecord)));
static_assert(EndsAgree(kWidestRecord) && EndsAgree(kShortestRecord));

}  // namespace

ShortText RuleLine() { return Replicate(StoreText("-"), kRuleLength); }

RowShape PutEventRow(const EventRecord& record, char* text) {
  return PutRow(record, {text, 0, {}, nullptr});
}

EventRow RenderEventRow(const EventRecord& record) { return RenderRow(record); }
