// Break requests while the listing runs. Mostly the event file is a FIFO
// that the test feeds, so the program waits in a read at a point the test
// chooses.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/quorvel_fixture.h"

namespace quorvel_test {
namespace {

class BreakTest : public QuorvelTest {
 protected:
  // Starts the program on a FIFO as its event file.
  void StartOnFifo(std::vector<int> ignored_signals = {}) {
    ASSERT_EQ(mkfifo(Path("events.ra").c_str(), 0644), 0);
    // Opened for reading and writing, as the program opens it, so that
    // neither side waits for the other to open.
    feed_ = open(Path("events.ra").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_NE(feed_, -1);
    out_ = OpenForOutput(Path("listing"));
    ChildOptions options = Options();
    options.stdout_fd = out_;
    options.ignored_signals = std::move(ignored_signals);
    child_ = StartChild(options);
    ASSERT_NE(child_, -1);
  }

  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      WaitForChild(child_);
    }
    CloseDescriptor(feed_);
    CloseDescriptor(out_);
    QuorvelTest::TearDown();
  }

  // Feeds records and waits until the program has read them all and sleeps
  // in its next read.
  void Feed(const std::string& records) {
    ASSERT_EQ(write(feed_, records.data(), records.size()),
              static_cast<ssize_t>(records.size()));
    ASSERT_TRUE(WaitUntil([&] { return PendingInputBytes(feed_) == 0; }));
    ASSERT_TRUE(WaitUntilSleeping(child_));
  }

  ChildResult End() {
    const ChildResult result = WaitForChild(child_);
    child_ = -1;
    return result;
  }

  int feed_ = -1;
  int out_ = -1;
  pid_t child_ = -1;
};

const std::string kRecords = Records({{1, "01:00", 1, 0x7F, 0, "21.12.26"},
                                      {2, "02:00", 2, 0x00, 1, "20.12.26"}});
const std::string kRows[] = {"ENA 01:00 001 XXXXXXX         21.12.26",
                             "DIS 02:00 002 -------  ****   20.12.26"};

TEST_F(BreakTest, CtrlCEndsTheRunAndKeepsTheRowsWritten) {
  StartOnFifo();
  Feed(kRecords);
  ASSERT_EQ(kill(child_, SIGINT), 0);
  const ChildResult result = End();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_status, 255);
  // The rows waited in the buffer; the end handed them over, with no report.
  EXPECT_EQ(ReadFile(Path("listing")), Listing({kRows[0], kRows[1]}));
}

TEST_F(BreakTest, ScreenBreakDuringTheListingHasNoEffect) {
  StartOnFifo();
  Feed(kRecords.substr(0, 19));
  ASSERT_EQ(kill(child_, SIGQUIT), 0);
  Feed(kRecords.substr(19));
  ASSERT_EQ(kill(child_, SIGINT), 0);
  const ChildResult result = End();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(ReadFile(Path("listing")), Listing({kRows[0], kRows[1]}));
}

// A shell starts a background job with Ctrl-C ignored; it stays ignored.
TEST_F(BreakTest, CtrlCIgnoredAtStartStaysIgnored) {
  StartOnFifo({SIGINT});
  Feed(kRecords.substr(0, 19));
  ASSERT_EQ(kill(child_, SIGINT), 0);
  Feed(kRecords.substr(19));  // still listing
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
  for (int i = 0; i < 2000; ++i) records += kRecords.substr(0, 19);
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

}  // namespace
}  // namespace quorvel_test
