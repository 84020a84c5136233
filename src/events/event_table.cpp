// Rendering of the event table's rule line and rows.
#include "events/event_table.h"

#include <array>
#include <cstring>
#include <iterator>

#include "app/program_output.h"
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
constexpr std::uint8_t kLevelDigits = 3;
constexpr std::uint8_t kShownDays = 7;  // bit 7 of Days is never shown

constexpr CellTable<kLevelDigits> kLevelCells = MakeCellTable<kLevelDigits>(
    [](std::uint8_t level) { return ZeroPad(IntToStr(level), kLevelDigits); });
constexpr CellTable<kShownDays> kDayCells = MakeCellTable<kShownDays>(
    [](std::uint8_t days) { return RightStr(DayMask(days), kShownDays); });

// Three letters and a space, or nothing for a status the table has no name for.
constexpr std::size_t kStatusLength = 4;
constexpr char kStatusNames[][kStatusLength] = {
    {'D', 'E', 'L', ' '},  // kEventDeleted
    {'E', 'N', 'A', ' '},  // kEventEnabled
    {'D', 'I', 'S', ' '},  // kEventDisabled
};
static_assert(kEventDeleted == 0 && kEventEnabled == 1 && kEventDisabled == 2);

std::string_view ForcedView(std::uint8_t forced) { return forced != 0 ? " ****  " : "       "; }

// The row is built left to right; each cell ends where the next begins.
struct RowBuilder {
  EventRow* row;
  std::size_t length;
  std::size_t cell;

  void Put(std::string_view text) {
    std::memcpy(row->text + length, text.data(), text.size());
    length += text.size();
  }

  // A stored text field: every byte of its capacity is copied, which is one
  // fixed-size move, and only its meaningful characters are kept. The copy
  // never passes the end of the row: kMaxRowLength counts every field at
  // its capacity.
  template <std::size_t FieldSize>
  void PutStored(const std::uint8_t (&field)[FieldSize]) {
    constexpr std::size_t capacity = FieldSize - 1;
    std::memcpy(row->text + length, field + 1, capacity);
    length += field[0] < capacity ? field[0] : capacity;
  }

  void PutStatus(std::uint8_t status) {
    if (status >= std::size(kStatusNames)) return;
    std::memcpy(row->text + length, kStatusNames[status], kStatusLength);
    length += kStatusLength;
  }

  void EndCell() { row->cell_ends[cell++] = static_cast<std::uint8_t>(length); }
};

}  // namespace

ShortText RuleLine() { return Replicate(StoreText("-"), kRuleLength); }

ShortText ForcedText(std::uint8_t forced) { return StoreText(ForcedView(forced)); }

EventRow RenderEventRow(const EventRecord& record) {
  EventRow row;
  RowBuilder builder{&row, 0, 0};
  builder.PutStatus(record.Status);
  builder.EndCell();
  builder.PutStored(record.StartTime);
  builder.EndCell();
  builder.Put(" ");
  builder.EndCell();
  builder.Put({kLevelCells[record.ErrorLevel].data(), kLevelDigits});
  builder.EndCell();
  builder.Put(" ");
  builder.EndCell();
  builder.Put({kDayCells[record.Days].data(), kShownDays});
  builder.EndCell();
  builder.Put(" ");
  builder.EndCell();
  builder.Put(ForcedView(record.Forced));
  builder.EndCell();
  builder.Put(" ");
  builder.EndCell();
  builder.PutStored(record.LastRun);
  builder.Put(kLineEnd);
  builder.EndCell();
  return row;
}
