// The output model against rows and hand-overs written out by hand: what the
// process tests, the fault enumeration and the fuzzer expect of the program
// is only as good as this.
#include "model/expected_output.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/event_writer.h"
#include "support/shared_cases.h"

namespace expected_output {

void PrintTo(const HandOver& h, std::ostream* out) {
  *out << "{" << h.offset << ", " << h.size << ", \"" << h.site << "\", " << h.at_end << "}";
}

}  // namespace expected_output

namespace quorvel_test {
namespace {

using expected_output::ExpectListing;
using expected_output::HandOver;
using expected_output::OutputKind;
using expected_output::StandardOutput;

TEST(ExpectedOutputTest, RowsAreTheHandWrittenOnes) {
  struct Case {
    const char* name;
    std::string records;
    std::string listing;
  };
  const Case cases[] = {
      {"one record", kOneRecord, Listing({kOneRow})},
      {"two records", kTwoRecords, Listing({kTwoRows[0], kTwoRows[1]})},
      {"record B", kRecordB, Listing({kRowB})},
      // No name for the status, and bit 7 of the days is not shown.
      {"unknown status, empty texts", EncodeEventRecord({9, "", 0, 0x80, 0, ""}),
       Listing({" 000 -------         "})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const expected_output::Listing listing = ExpectListing(c.records);
    EXPECT_EQ(StandardOutput(listing), c.listing);
    EXPECT_EQ(listing.exit_status, 0);
  }
}

TEST(ExpectedOutputTest, LengthBytesAreCutToTheirFields) {
  std::string record = EncodeEventRecord({1, "12:34", 1, 0, 0, "01.02.03"});
  record[1] = static_cast<char>(255);
  record[10] = static_cast<char>(9);
  EXPECT_EQ(StandardOutput(ExpectListing(record)),
            Listing({"ENA 12:34 001 -------         01.02.03"}));
}

TEST(ExpectedOutputTest, SizeOfTheFileDecidesTheEnd) {
  for (const FileSizeCase& c : FileSizeCases()) {
    SCOPED_TRACE(c.name);
    const expected_output::Listing listing = ExpectListing(c.bytes);
    EXPECT_EQ(StandardOutput(listing), c.expected);
    EXPECT_EQ(listing.exit_status, c.status);
  }
}

TEST(ExpectedOutputTest, ReportGivesThreeDigitsAndTheLocation) {
  EXPECT_EQ(expected_output::Report(9, "0001:0500"), "Runtime error 009 at 0001:0500.\r\n");
  EXPECT_EQ(expected_output::Report(162, "0002:062A"), "Runtime error 162 at 0002:062A.\r\n");
}

// The ten records' 486 bytes, in rows of 40 after 86 of heading and rule:
// the first buffer fills in the second row's status, the second with the
// space after the fifth row's start time, the third in the eighth row's
// days, and 102 bytes are left for the end, whose hand-over is checked too.
TEST(ExpectedOutputTest, FileGetsWholeBuffersAndTheRestAtTheEnd) {
  const std::vector<HandOver> expected = {
      {0, 128, "0002:0621", false},
      {128, 128, "0002:0623", false},
      {256, 128, "0002:0626", false},
      {384, 102, "0001:0700", true},
  };
  EXPECT_EQ(HandOvers(ExpectListing(TenRecords()), OutputKind::kFile), expected);
}

TEST(ExpectedOutputTest, CharacterDeviceGetsEachOperationThatHasBytes) {
  // The unknown status makes an empty cell, which is never written.
  const std::string record = EncodeEventRecord({9, "1:00", 1, 0, 1, "2.1.27"});
  const std::vector<HandOver> expected = {
      {0, 40, "0002:0400", false},  {40, 46, "0002:0500", false}, {86, 4, "0002:0622", false},
      {90, 1, "0002:0623", false},  {91, 3, "0002:0624", false},  {94, 1, "0002:0625", false},
      {95, 7, "0002:0626", false},  {102, 1, "0002:0627", false}, {103, 7, "0002:0628", false},
      {110, 1, "0002:0629", false}, {111, 8, "0002:062A", false},
  };
  EXPECT_EQ(HandOvers(ExpectListing(record), OutputKind::kCharacterDevice), expected);
}

// A run that ends on a failure hands its last buffer over unchecked.
TEST(ExpectedOutputTest, ReportGoesOutAByteAtATimeAfterThePendingBytes) {
  const std::vector<HandOver> hand_overs =
      HandOvers(ExpectListing(kOneRecord + "x"), OutputKind::kFile);
  ASSERT_EQ(hand_overs.size(), 1 + kShortReadReport.size());
  EXPECT_EQ(hand_overs[0], (HandOver{0, 126, "", true}));
  for (std::size_t i = 1; i < hand_overs.size(); ++i) {
    EXPECT_EQ(hand_overs[i], (HandOver{125 + i, 1, "", true}));
  }
}

}  // namespace
}  // namespace quorvel_test
