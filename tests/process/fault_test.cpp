// Device errors from the operating system, injected into the real binary
// from outside: each becomes its code, the report names the operation, and
// what was listed before it stays.
#include <errno.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/descriptors.h"
#include "support/injected_faults.h"
#include "support/pseudo_terminal.h"
#include "support/quorvel_fixture.h"

namespace quorvel_test {
namespace {

using FaultTest = QuorvelTest;

using fault_injection::Call;
using fault_injection::kClose;
using fault_injection::kFstat;
using fault_injection::kRead;
using fault_injection::kWrite;

ChildOptions WithFault(ChildOptions options, Call call, int nth, int error) {
  return Injected(std::move(options), {FaultSetting(call, nth, error)});
}

TEST_F(FaultTest, DeviceErrorsOnAFile) {
  WriteScratchFile("events.ra", kTwoRecords);
  struct Case {
    const char* name;
    Call call;
    int nth;
    int error;
    int status;
    std::string out;
  };
  // Standard output is a file: its first hand-over is the full buffer, at
  // byte 128, in the status cell of the second row.
  const Case cases[] = {
      {"write-protected", kWrite, 1, EROFS, 150, "Runtime error 150 at 0002:0621.\r\n"},
      {"disk full", kWrite, 1, ENOSPC, 101, "Runtime error 101 at 0002:0621.\r\n"},
      {"over quota", kWrite, 1, EDQUOT, 101, "Runtime error 101 at 0002:0621.\r\n"},
      {"unknown unit", kRead, 1, ENXIO, 151, Listing({}) + "Runtime error 151 at 0002:0610.\r\n"},
      {"unknown device", kRead, 1, ENODEV, 151,
       Listing({}) + "Runtime error 151 at 0002:0610.\r\n"},
      {"drive not ready", kRead, 1, ENOMEDIUM, 152,
       Listing({}) + "Runtime error 152 at 0002:0610.\r\n"},
      {"general failure on close", kClose, 1, EIO, 162,
       Listing({kTwoRows[0], kTwoRows[1]}) + "Runtime error 162 at 0002:0700.\r\n"},
      {"any other error is its own number", kRead, 1, EACCES, 13,
       Listing({}) + "Runtime error 013 at 0002:0610.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QuorvelRun run = Run(WithFault(Options(), c.call, c.nth, c.error));
    EXPECT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.exit_status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

// The hand-over of a buffer that a row's line end filled fails at that
// row's last cell, not at whichever operation writes the next byte.
TEST_F(FaultTest, FailedHandOverOfABufferFilledByARowsEnd) {
  WriteScratchFile("events.ra", RecordsEndingOnASecondBuffer() + kOneRecord);
  const QuorvelRun run = Run(WithFault(Options(), kWrite, 2, ENOSPC));
  EXPECT_EQ(run.result.exit_status, 101);
  EXPECT_EQ(run.out, ListingEndingOnASecondBuffer().substr(0, expected_output::kOutputBufferSize) +
                         expected_output::Report(101, expected_output::site::kRowCells[9]));
  EXPECT_EQ(run.err, "");
}

// The file is read ahead in blocks of 64 KiB. A failure of the second block
// ends the run at the record that needs it, which here lies across the end
// of the first block; every whole record before it is listed.
TEST_F(FaultTest, FailureOfALaterBlockKeepsTheRowsBeforeIt) {
  constexpr std::size_t kBlockSize = std::size_t{64} * 1024;
  constexpr std::size_t kRecordsInFirstBlock = kBlockSize / 19;
  static_assert(kBlockSize % 19 != 0);
  std::string records;
  for (std::size_t i = 0; i <= kRecordsInFirstBlock; ++i) records += kOneRecord;
  WriteScratchFile("events.ra", records);

  std::string expected = Listing({});
  for (std::size_t i = 0; i < kRecordsInFirstBlock; ++i) expected += kOneRow + "\r\n";
  expected += "Runtime error 162 at 0002:0610.\r\n";

  const QuorvelRun run = Run(WithFault(Options(), kRead, 2, EIO));
  EXPECT_EQ(run.result.exit_status, 162);
  EXPECT_EQ(run.out, expected);
}

// A signal may interrupt any call. An interrupted status query is asked
// again: it must neither end the run at the binding of standard output nor
// miss the end of the file and call the last record short.
TEST_F(FaultTest, InterruptedStatusQueryIsAskedAgain) {
  WriteScratchFile("events.ra", kTwoRecords);
  struct Case {
    const char* name;
    int nth;
  };
  // The first status query is of standard output; the event file's size is
  // asked for after the first record and again once it has all been read.
  const Case cases[] = {
      {"binding standard output", 1},
      {"end test after the first record", 2},
      {"end test at the end of the file", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QuorvelRun run = Run(WithFault(Options(), kFstat, c.nth, EINTR));
    EXPECT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.exit_status, 0);
    EXPECT_EQ(run.out, Listing({kTwoRows[0], kTwoRows[1]}));
    EXPECT_EQ(run.err, "");
  }
}

// On a character device each line is its own hand-over, so the failure
// comes at the line it belongs to, and ENOSPC means a printer out of paper.
// Without an event file the one line is ReadERROR.
TEST_F(FaultTest, DeviceErrorsOnATerminal) {
  struct Case {
    const char* name;
    bool file_present;
    int nth;
    int error;
    int status;
    std::string shown;
  };
  const Case cases[] = {
      {"out of paper at ReadERROR", false, 1, ENOSPC, 159, "Runtime error 159 at 0002:0300.\r\n"},
      {"out of paper at the heading", true, 1, ENOSPC, 159, "Runtime error 159 at 0002:0400.\r\n"},
      {"write-protected at the rule", true, 2, EROFS, 150,
       kHeading + std::string("Runtime error 150 at 0002:0500.\r\n")},
      {"general failure in the first cell", true, 3, EIO, 162,
       Listing({}) + "Runtime error 162 at 0002:0621.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file_present) {
      WriteScratchFile("events.ra", kTwoRecords);
    } else {
      unlink(Path("events.ra").c_str());
    }
    Pty pty = OpenRawPty();
    ChildOptions options = WithFault(Options(), kWrite, c.nth, c.error);
    options.stdout_fd = pty.slave;
    const QuorvelRun run = Run(options);
    EXPECT_EQ(run.result.exit_status, c.status);
    EXPECT_EQ(ReadFor(pty.master, c.shown.size()), c.shown);
    EXPECT_EQ(ReadAvailable(pty.master), "");
    ClosePty(pty);
  }
}

}  // namespace
}  // namespace quorvel_test
