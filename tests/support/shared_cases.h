// The records, rows and cases that the process tests of every platform
// share, with the lines of the output model as strings. The rows are
// written out by hand; the model's own tests hold it against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "model/expected_output.h"
#include "support/event_writer.h"

namespace quorvel_test {

inline const std::string kBanner(expected_output::kBanner);
inline const std::string kHeading(expected_output::kHeading);
inline const std::string kRule(expected_output::kRule);

// The heading, the rule and `rows`, each row given without its line end.
inline std::string Listing(std::initializer_list<std::string> rows) {
  std::string listing = kHeading + kRule;
  for (const std::string& row : rows) listing += row + "\r\n";
  return listing;
}

// One record and its row, for tests that need any listing at all.
inline const std::string kOneRecord = EncodeEventRecord({1, "08:00", 5, 0x3E, 0, "21.12.26"});
inline const std::string kOneRow = "ENA 08:00 005 -XXXXX-         21.12.26";

// Two records and their rows, for tests that need a short listing.
inline const std::string kTwoRecords = EncodeEventRecord({1, "01:00", 1, 0x7F, 0, "21.12.26"}) +
                                       EncodeEventRecord({2, "02:00", 2, 0x00, 1, "20.12.26"});
inline const std::string kTwoRows[] = {"ENA 01:00 001 XXXXXXX         21.12.26",
                                       "DIS 02:00 002 -------  ****   20.12.26"};

// Two records for the tests of where the file is found: A is put where the
// program should find its file, B where it must not look.
inline const std::string& kRecordA = kOneRecord;
inline const std::string& kRowA = kOneRow;
inline const std::string kRecordB = EncodeEventRecord({2, "23:30", 17, 0x41, 1, "20.12.26"});
inline const std::string kRowB = "DIS 23:30 017 X-----X  ****   20.12.26";

// The one line of a failed open, and the report of a short record.
inline const std::string kReadError(expected_output::kReadError);
inline const std::string kShortReadReport =
    expected_output::Report(expected_output::kShortReadStatus, expected_output::site::kReadRecord);

// Where the file is looked for, on every platform: each case puts record A
// where it should be found and record B where it must not be. "@" in an
// entry stands for the scratch directory, `scratch` (WithScratchDirectory
// puts it in), and `separator` is the system's own, in RA and in the names
// of the files. A name is the directory, a separator and "events.ra": 255
// characters at most.
struct RaLookupCase {
  std::string name;
  std::vector<std::string> environment;
  std::vector<std::pair<std::string, std::string>> files;
  std::string expected;
  int status;
};
inline std::vector<RaLookupCase> RaLookupCases(const std::string& scratch, char separator) {
  const std::string sep(1, separator);
  const auto filler = [&](std::size_t ra_length, char c) {
    return std::string(ra_length - scratch.size() - 1, c);
  };
  const std::string long_245 = filler(245, 'L');
  const std::string long_246 = filler(246, 'M');
  return {
      {"RA empty: the current directory",
       {"RA="},
       {{"events.ra", kRecordA}, {"h" + sep + "events.ra", kRecordB}},
       Listing({kRowA}),
       0},
      {"no trailing separator",
       {"RA=@" + sep + "host"},
       {{"host" + sep + "events.ra", kRecordA}, {"events.ra", kRecordB}},
       Listing({kRowA}),
       0},
      {"a trailing backslash",
       {"RA=@" + sep + "host\\"},
       {{"host" + sep + "events.ra", kRecordA}},
       Listing({kRowA}),
       0},
      {"relative, with backslashes",
       {"RA=a\\b"},
       {{"a" + sep + "b" + sep + "events.ra", kRecordA}},
       Listing({kRowA}),
       0},
      {"a lower-case ra is not RA",
       {"ra=@" + sep + "host"},
       {{"events.ra", kRecordA}, {"host" + sep + "events.ra", kRecordB}},
       Listing({kRowA}),
       0},
      {"a longer name that begins with RA is not RA",
       {"RAX=@" + sep + "host"},
       {{"events.ra", kRecordA}, {"host" + sep + "events.ra", kRecordB}},
       Listing({kRowA}),
       0},
      {"the first RA wins",
       {"RA=@" + sep + "first", "RA=@" + sep + "second"},
       {{"first" + sep + "events.ra", kRecordA}, {"second" + sep + "events.ra", kRecordB}},
       Listing({kRowA}),
       0},
      {"a missing directory", {"RA=@" + sep + "nowhere"}, {{"events.ra", kRecordB}}, kReadError, 1},
      {"no file in the current directory", {}, {}, kReadError, 1},
      {"a directory named events.ra",
       {"RA=@" + sep + "host"},
       {{"host" + sep + "events.ra" + sep + "x", kRecordB}},
       kReadError,
       1},
      {"245 characters: the name just fits",
       {"RA=@" + sep + long_245},
       {{long_245 + sep + "events.ra", kRecordA}},
       Listing({kRowA}),
       0},
      {"246 characters: the name would be cut, nothing is opened",
       {"RA=@" + sep + long_246},
       {{long_246 + sep + "events.ra", kRecordB}},
       kReadError,
       1},
  };
}

// `environment` with every "@" made the scratch directory.
inline std::vector<std::string> WithScratchDirectory(const std::vector<std::string>& environment,
                                                     const std::string& scratch) {
  std::vector<std::string> entries;
  for (std::string entry : environment) {
    if (const std::size_t at = entry.find('@'); at != std::string::npos) {
      entry.replace(at, 1, scratch);
    }
    entries.push_back(entry);
  }
  return entries;
}

// How the size of the file decides where the listing ends, on every platform.
struct FileSizeCase {
  const char* name;
  std::string bytes;
  std::string expected;
  int status;
};
inline std::vector<FileSizeCase> FileSizeCases() {
  const std::string& a = kTwoRecords;
  return {
      {"one record", a.substr(0, 19), Listing({kTwoRows[0]}), 0},
      {"two records", a, Listing({kTwoRows[0], kTwoRows[1]}), 0},
      {"empty: the first read fails", "", Listing({}) + kShortReadReport, 100},
      {"20 bytes: one record, then a partial one", a.substr(0, 20),
       Listing({kTwoRows[0]}) + kShortReadReport, 100},
      {"37 bytes", a.substr(0, 37), Listing({kTwoRows[0]}) + kShortReadReport, 100},
  };
}

// Ten records whose rows make a listing of 486 bytes: three whole 128-byte
// buffers and a last one of 102.
inline std::string TenRecords() {
  std::string bytes;
  for (int i = 0; i < 10; ++i) {
    bytes += EncodeEventRecord(
        {1, "10:0" + std::to_string(i), static_cast<std::uint8_t>(i), 0x7F, 0, "22.12.26"});
  }
  return bytes;
}

// Five records whose rows are 34 bytes each, so that with the heading and
// the rule (86 bytes) the last row's line end is the last byte of the
// second 128-byte buffer: that buffer is full the moment the row is
// written, and goes out at once, not with the next byte.
inline constexpr std::size_t kRowsEndingOnASecondBuffer = 5;
inline std::vector<std::string> RowsEndingOnASecondBuffer() {
  std::vector<std::string> rows;
  rows.reserve(kRowsEndingOnASecondBuffer);
  for (std::size_t i = 0; i < kRowsEndingOnASecondBuffer; ++i) {
    rows.push_back("ENA 10:0" + std::to_string(i) + " 00" + std::to_string(i) +
                   " XXXXXXX         26");
  }
  return rows;
}
inline std::string RecordsEndingOnASecondBuffer() {
  std::string bytes;
  for (std::size_t i = 0; i < kRowsEndingOnASecondBuffer; ++i) {
    bytes += EncodeEventRecord(
        {1, "10:0" + std::to_string(i), static_cast<std::uint8_t>(i), 0x7F, 0, "26"});
  }
  return bytes;
}
// The listing of RecordsEndingOnASecondBuffer(), two whole buffers.
inline std::string ListingEndingOnASecondBuffer() {
  std::string listing = kHeading + kRule;
  for (const std::string& row : RowsEndingOnASecondBuffer()) listing += row + "\r\n";
  return listing;
}

// A file-size limit stands in for a full disk: the write that crosses it
// takes only what fits, and the next ones fail. The listing of TenRecords()
// then ends with 101 after the operation that filled the buffer, or at the
// last hand-over when only the last, partial buffer does not fit. The
// report never fits behind the limit.
struct FullDiskCase {
  const char* name;
  long long limit;
  int status;
};
inline constexpr FullDiskCase kFullDiskCases[] = {
    {"the first buffer does not fit", 100, 101},
    {"the third buffer is cut", 300, 101},
    {"nothing fits at all", 0, 101},
    {"only the last, partial buffer is lost", 384, 101},
    {"the last buffer is cut", 400, 101},
    {"the last buffer lacks one byte", 485, 101},
    {"everything fits exactly", 486, 0},
};

// A disk that is full for real, with `room` bytes left on it: a write
// there takes what room there is, and the next one fails. The run ends
// with 101 at the hand-over that met it, the last one at the end included.
struct RealFullDiskCase {
  const char* name;
  std::string records;
  std::size_t room;
  int status;
};
inline std::vector<RealFullDiskCase> RealFullDiskCases() {
  // TenRecords() makes 486 bytes of output, one record 126.
  return {
      {"no room at all", TenRecords(), 0, 101},
      {"room for a buffer and a half", TenRecords(), 192, 101},
      {"no room for the last buffer", kOneRecord, 0, 101},
      {"the last buffer does not fit", kOneRecord, 100, 101},
      {"room for all of it", kOneRecord, 126, 0},
  };
}

// Runs that already end on a failure, and keep their status whatever their
// last hand-over meets.
struct FailedRunCase {
  const char* name;
  bool file_present;
  std::string bytes;
  int status;
};
inline std::vector<FailedRunCase> FailedRunCases() {
  return {
      {"ReadERROR", false, "", 1},
      {"a short record", true, kOneRecord + "x", 100},
  };
}

}  // namespace quorvel_test
