// Break requests while the listing runs. The event file is a FIFO that the
// test feeds, so the program waits in a read at a point the test chooses.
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
  void SetUp() override {
    QuorvelTest::SetUp();
    ASSERT_EQ(mkfifo(Path("events.ra").c_str(), 0644), 0);
    // Opened for reading and writing, as the program opens it, so that
    // neither side waits for the other to open.
    feed_ = open(Path("events.ra").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_NE(feed_, -1);
    out_ = OpenForOutput(Path("listing"));
    ChildOptions options = Options();
    options.stdout_fd = out_;
    child_ = StartChild(options);
    ASSERT_NE(child_, -1);
  }

  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      WaitForChild(child_);
    }
    close(feed_);
    close(out_);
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
  Feed(kRecords);
  ASSERT_EQ(kill(child_, SIGINT), 0);
  const ChildResult result = End();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_status, 255);
  // The rows waited in the buffer; the end handed them over, with no report.
  EXPECT_EQ(ReadFile(Path("listing")), Listing({kRows[0], kRows[1]}));
}

TEST_F(BreakTest, ScreenBreakDuringTheListingHasNoEffect) {
  Feed(kRecords.substr(0, 19));
  ASSERT_EQ(kill(child_, SIGQUIT), 0);
  Feed(kRecords.substr(19));
  ASSERT_EQ(kill(child_, SIGINT), 0);
  const ChildResult result = End();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_status, 255);
  EXPECT_EQ(ReadFile(Path("listing")), Listing({kRows[0], kRows[1]}));
}

}  // namespace
}  // namespace quorvel_test
