// The expected listing, from the record layout: 19 bytes a record, status
// at 0, start time's length at 1 and its 5 characters at 2, level at 7,
// days at 8, forced at 9, last run's length at 10 and its 8 characters at 11.
#include "expected_listing.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::size_t kRecordSize = 19;
constexpr std::size_t kStartTimeAt = 1;
constexpr std::size_t kStartTimeFieldSize = 5;
constexpr std::size_t kLevelAt = 7;
constexpr std::size_t kDaysAt = 8;
constexpr std::size_t kForcedAt = 9;
constexpr std::size_t kLastRunAt = 10;
constexpr std::size_t kLastRunFieldSize = 8;

constexpr char kLineEnd[] = "\r\n";

// A stored text: the length byte, cut to the field, then that many bytes.
std::string StoredText(std::span<const std::uint8_t> record, std::size_t at,
                       std::size_t field_size) {
  const std::size_t length = std::min<std::size_t>(record[at], field_size);
  return {reinterpret_cast<const char*>(record.data() + at + 1), length};
}

std::string StatusCell(std::uint8_t status) {
  switch (status) {
    case 0: return "DEL ";
    case 1: return "ENA ";
    case 2: return "DIS ";
    default: return "";
  }
}

std::string LevelCell(std::uint8_t level) {
  return {static_cast<char>('0' + level / 100), static_cast<char>('0' + level / 10 % 10),
          static_cast<char>('0' + level % 10)};
}

// Sunday (bit 6) to Saturday (bit 0); bit 7 is not shown.
std::string DaysCell(std::uint8_t days) {
  std::string cell;
  for (int bit = 6; bit >= 0; --bit) cell += (days >> bit & 1) != 0 ? 'X' : '-';
  return cell;
}

ExpectedLine Row(std::span<const std::uint8_t> record, std::size_t index) {
  ExpectedLine row{"record " + std::to_string(index), {}};
  row.cells = {
      {"status", StatusCell(record[0])},
      {"start time", StoredText(record, kStartTimeAt, kStartTimeFieldSize)},
      {"space after the start time", " "},
      {"level", LevelCell(record[kLevelAt])},
      {"space after the level", " "},
      {"days", DaysCell(record[kDaysAt])},
      {"space after the days", " "},
      {"forced", record[kForcedAt] != 0 ? " ****  " : "       "},
      {"space after forced", " "},
      {"last run and line end", StoredText(record, kLastRunAt, kLastRunFieldSize) + kLineEnd},
  };
  return row;
}

}  // namespace

ExpectedListing ExpectListing(std::span<const std::uint8_t> event_file) {
  ExpectedListing listing;
  listing.table.push_back(
      {"heading", {{"heading", std::string("STA Start EL  SMTWTFS Forced  Last Run") + kLineEnd}}});
  listing.table.push_back({"rule", {{"rule", std::string(44, '-') + kLineEnd}}});
  const std::size_t whole_records = event_file.size() / kRecordSize;
  for (std::size_t index = 0; index < whole_records; ++index) {
    listing.table.push_back(Row(event_file.subspan(index * kRecordSize, kRecordSize), index));
  }
  // The first read of an empty file is already short.
  if (event_file.empty() || event_file.size() % kRecordSize != 0) {
    listing.report = std::string("Runtime error 100 at 0002:0610.") + kLineEnd;
    listing.exit_status = 100;
  }
  return listing;
}

std::size_t LineLength(const ExpectedLine& line) {
  std::size_t length = 0;
  for (const ExpectedCell& cell : line.cells) length += cell.text.size();
  return length;
}
