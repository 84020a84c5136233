// Break requests while the listing runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "model/expected_output.h"
#include "support/bounded_wait.h"
#include "support/descriptors.h"
#include "support/injected_faults.h"
#include "support/pseudo_terminal.h"
#include "support/quorvel_fixture.h"
#include "support/scratch_files.h"

namespace quorvel_test {
namespace {

using BreakTest = FifoEventFileTest;

TEST_F(BreakTest, CtrlCEndsTheRunAndKeepsTheRowsWritten) {
  Start();
  Feed(kTwoRecords);
  ASSERT_EQ(kill(child_, SIGINT), 0);
  const ChildResult result = End();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_status, 255);
  // The rows waited in the buffer; the end handed them over, with no report.
  EXPECT_EQ(Listed(), Listing({kTwoRows[0], kTwoRows[1]}));
}

// A FIFO with no writer makes the open of the event file wait. A break
// there ends the run as a break anywhere does: 255 and nothing written, for
// it is not a file that could not be opened.
using OpenBreakTest = QuorvelTest;

TEST_F(OpenBreakTest, CtrlCWhileTheOpenWaitsWritesNothing) {
  ASSERT_EQ(mkfifo(Path("events.ra").c_str(), 0644), 0);
  const int out = OpenForOutput(Path("listing"));
  ChildOptions options = Options();
  options.stdout_fd = out;
  const pid_t child = StartChild(options);
  close(out);
  ASSERT_NE(child, -1);
  // Asleep in the open, where its break handling has been set up long since.
  ASSERT_TRUE(WaitUntilSleepingInOpen(child));
  ASSERT_EQ(kill(child, SIGINT), 0);
  const ChildResult result = WaitForChild(child);
  EXPECT_TRUE(result.exited) << "killed by signal " << result.signal;
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(ReadWholeFile(Path("listing")), "");
}

// The run ends on the break, whatever its last hand-over meets: standard
// output here is a file opened for reading only, which refuses it.
TEST_F(BreakTest, CtrlCKeepsItsStatusWhenTheLastHandOverFails) {
  WriteWholeFile(Path("listing"), "", 0644);
  out_ = open(Path("listing").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_NE(out_, -1);
  ChildOptions options = Options();
  options.stdout_fd = out_;
  Start(options);
  Feed(kOneRecord);
  ASSERT_EQ(kill(child_, SIGINT), 0);
  const ChildResult result = End();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(Listed(), "");
}

TEST_F(BreakTest, ScreenBreakDuringTheListingHasNoEffect) {
  Start();
  Feed(kTwoRecords.substr(0, 19));
  ASSERT_EQ(kill(child_, SIGQUIT), 0);
  Feed(kTwoRecords.substr(19));
  ASSERT_EQ(kill(child_, SIGINT), 0);
  const ChildResult result = End();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(Listed(), Listing({kTwoRows[0], kTwoRows[1]}));
}

// A shell starts a background job with Ctrl-C ignored; it stays ignored.
TEST_F(BreakTest, CtrlCIgnoredAtStartStaysIgnored) {
  ChildOptions options = Options();
  options.ignored_signals = {SIGINT};
  Start(options);
  Feed(kTwoRecords.substr(0, 19));
  ASSERT_EQ(kill(child_, SIGINT), 0);
  Feed(kTwoRecords.substr(19));  // still listing
  ASSERT_EQ(kill(child_, SIGTERM), 0);
  const ChildResult result = End();
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(result.signal, SIGTERM);
}

// Ctrl-C also ends a run that waits for a reader to take its output: the
// write that waits comes back, and what reached the pipe is a prefix of the
// listing in whole buffers, with no report.
TEST_F(BreakTest, CtrlCEndsARunBlockedOnOutput) {
  std::string records;
  for (int i = 0; i < 2000; ++i) records += kTwoRecords.substr(0, 19);
  WriteScratchFile("events.ra", records);
  const QuorvelRun clean = Run();
  ASSERT_GT(clean.out.size(), 65536u);  // more than a pipe holds

  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  ChildOptions options = Options();
  options.stdout_fd = pipe_ends[1];
  child_ = StartChild(options);
  close(pipe_ends[1]);
  const long capacity = fcntl(pipe_ends[0], F_GETPIPE_SZ);
  ASSERT_TRUE(WaitUntil([&] { return PendingInputBytes(pipe_ends[0]) == capacity; }));
  ASSERT_TRUE(WaitUntilSleeping(child_));
  ASSERT_EQ(kill(child_, SIGINT), 0);
  const ChildResult result = End();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_status, 255);
  const std::string piped = ReadFor(pipe_ends[0], clean.out.size());
  close(pipe_ends[0]);
  EXPECT_LT(piped.size(), clean.out.size());
  EXPECT_EQ(piped.size() % 128, 0u);
  EXPECT_EQ(piped, clean.out.substr(0, piped.size()));
}

// On a terminal each write operation (a line, a cell of a row) is handed
// over as it ends, and a break ends the run after the operation it came in:
// the cells after it never reach the terminal. Ctrl-C's signal comes just
// as each write in turn comes back, from the fault injector, so that the
// break falls between two cells of a row as surely as between two rows.
using TerminalBreakTest = QuorvelTest;

TEST_F(TerminalBreakTest, CtrlCAfterAnyWriteEndsTheRunAfterThatOperation) {
  WriteScratchFile("events.ra", kTwoRecords);
  const expected_output::Listing listing = expected_output::ExpectListing(kTwoRecords);
  const std::string whole = expected_output::StandardOutput(listing);
  const std::vector<expected_output::HandOver> writes =
      expected_output::HandOvers(listing, expected_output::OutputKind::kCharacterDevice);
  ASSERT_GT(writes.size(), 2u + 2u);  // the two lines, and cells of each row
  for (std::size_t write = 0; write < writes.size(); ++write) {
    SCOPED_TRACE("Ctrl-C after write " + std::to_string(write + 1) + " of " +
                 std::to_string(writes.size()));
    Pty pty = OpenRawPty();
    ASSERT_NE(pty.master, -1);
    // No controlling terminal, so no screen: the writes are all standard
    // output's, and the injector's count is theirs.
    ChildOptions options =
        Injected(Options(), {FaultSetting(fault_injection::kWrite, static_cast<long>(write + 1),
                                          fault_injection::kBreakAfter)});
    options.stdout_fd = pty.slave;
    const QuorvelRun run = Run(options);
    EXPECT_TRUE(run.result.exited) << "killed by signal " << run.result.signal;
    EXPECT_EQ(run.result.exit_status, 255);
    EXPECT_EQ(ReadAvailable(pty.master),
              whole.substr(0, writes[write].offset + writes[write].size));
    ClosePty(pty);
  }
}

}  // namespace
}  // namespace quorvel_test
