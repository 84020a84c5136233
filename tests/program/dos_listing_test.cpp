// QUORVEL.COM under DOSBox, seen from the build machine: its listings of
// schedules past 64 KiB, held byte for byte to the model of the output,
// which DOSTEST inside DOS cannot use (the model needs the C++ library).
// DOS gives a file's position in two 16-bit words, and past 64 KiB every
// position has a high word. The test driver's LIST mode lists C:\1 and on,
// each with its EVENTS.RA, to DOS.TXT there, with the status in STATUS.TXT.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "model/expected_output.h"
#include "support/child_process.h"
#include "support/event_writer.h"
#include "support/scratch_files.h"

namespace quorvel_test {
namespace {

// Records whose rows all differ from their neighbours': each status, start
// times and dates of each length, every level and set of days in turn.
std::string VariedRecords(int count) {
  static const char* const kTimes[] = {"00:00", "9:5", "", "23:59", "12:30"};
  static const char* const kDates[] = {"21.12.26", "1.1.27", "", "31.12.99"};
  std::string records;
  for (int i = 0; i < count; ++i) {
    records += EncodeEventRecord({.status = static_cast<std::uint8_t>(i % 5),
                                  .start_time = kTimes[i % 5],
                                  .error_level = static_cast<std::uint8_t>(i),
                                  .days = static_cast<std::uint8_t>(i / 3),
                                  .forced = static_cast<std::uint8_t>(i % 7 == 0),
                                  .last_run = kDates[i % 4]});
  }
  return records;
}

TEST(DosListingTest, ASchedulePast64KiBListsAsTheModelSays) {
  // 70,091 bytes of whole records, and the same with part of one more.
  const std::string whole = VariedRecords(3689);
  ASSERT_GT(whole.size(), 65536u);
  const std::vector<std::string> schedules = {whole, whole + whole.substr(0, 5)};

  const std::string drive = MakeTemporaryDirectory();
  ASSERT_FALSE(drive.empty());
  for (std::size_t i = 0; i < schedules.size(); ++i) {
    const std::string directory = drive + "/" + std::to_string(i + 1);
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    WriteWholeFile(directory + "/EVENTS.RA", schedules[i]);
  }
  ChildOptions options;
  options.program = QUORVEL_DOSBOX_RUN;
  options.arguments = {QUORVEL_DOS_TEST_DRIVER, "LIST", std::to_string(schedules.size())};
  options.environment = {"PATH=/usr/bin:/bin", "QUORVEL_DOS_DRIVE=" + drive};
  options.working_directory = drive;
  const int out = OpenForOutput(drive + "/driver.txt");
  options.stdout_fd = out;
  options.stderr_fd = out;
  // DOSBox's runner ends a run that takes over 120 s itself.
  const ChildResult result = RunChild(options, std::chrono::seconds(150));
  close(out);
  ASSERT_TRUE(result.exited) << ReadWholeFile(drive + "/driver.txt");
  ASSERT_EQ(result.exit_status, 0) << ReadWholeFile(drive + "/driver.txt");

  for (std::size_t i = 0; i < schedules.size(); ++i) {
    SCOPED_TRACE(std::to_string(schedules[i].size()) + " bytes");
    const expected_output::Listing listing = expected_output::ExpectListing(schedules[i]);
    const std::string directory = drive + "/" + std::to_string(i + 1);
    const std::string listed = ReadWholeFile(directory + "/DOS.TXT");
    const std::string expected = expected_output::StandardOutput(listing);
    // The sizes and where the bytes part, rather than the whole of both.
    EXPECT_EQ(listed.size(), expected.size());
    EXPECT_TRUE(listed == expected)
        << "the listing differs from byte "
        << std::mismatch(listed.begin(), listed.end(), expected.begin(), expected.end()).first -
               listed.begin();
    EXPECT_EQ(std::stoi("0" + ReadWholeFile(directory + "/STATUS.TXT")), listing.exit_status);
  }
  RemoveTree(drive);
}

}  // namespace
}  // namespace quorvel_test
