// The banner on the user's terminal, and the screen break key (Ctrl-\).
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/bounded_wait.h"
#include "support/descriptors.h"
#include "support/pseudo_terminal.h"
#include "support/quorvel_fixture.h"

namespace quorvel_test {
namespace {

using ScreenTest = QuorvelTest;

TEST_F(ScreenTest, BannerGoesToTheTerminalAndNeverToRedirectedOutput) {
  WriteScratchFile("events.ra", kOneRecord);
  Pty pty = OpenRawPty();
  ChildOptions options = Options();
  options.controlling_terminal = pty.slave_path;
  const QuorvelRun run = Run(options);
  EXPECT_EQ(run.result.exit_status, 0);
  EXPECT_EQ(ReadFor(pty.master, kBanner.size()), kBanner);
  EXPECT_EQ(ReadAvailable(pty.master), "");
  EXPECT_EQ(run.out, Listing({kOneRow}));
  EXPECT_EQ(run.err, "");
  ClosePty(pty);
}

TEST_F(ScreenTest, BannerShowsEvenWhenTheListingFails) {
  Pty pty = OpenRawPty();
  ChildOptions options = Options();
  options.controlling_terminal = pty.slave_path;
  const QuorvelRun run = Run(options);
  EXPECT_EQ(run.result.exit_status, 1);
  EXPECT_EQ(ReadFor(pty.master, kBanner.size()), kBanner);
  EXPECT_EQ(run.out, "ReadERROR\r\n");
  ClosePty(pty);
}

TEST_F(ScreenTest, WithoutATerminalThereIsNoBanner) {
  WriteScratchFile("events.ra", kOneRecord);
  const QuorvelRun run = Run();  // no controlling terminal
  EXPECT_EQ(run.result.exit_status, 0);
  EXPECT_EQ(run.out, Listing({kOneRow}));
  EXPECT_EQ(run.err, "");
}

// Ctrl-\ that arrives before the banner is written: it is pending when the
// program starts, and the screen writer finds it after the banner.
TEST_F(ScreenTest, ScreenBreakBeforeTheBannerEndsTheRun) {
  WriteScratchFile("events.ra", kOneRecord);
  Pty pty = OpenRawPty();
  ASSERT_EQ(write(pty.master, "typed", 5), 5);  // typed ahead, to be discarded
  ASSERT_TRUE(WaitUntil([&] { return PendingInputBytes(pty.slave) == 5; }));
  ChildOptions options = Options();
  options.controlling_terminal = pty.slave_path;
  options.pending_signals = {SIGQUIT};
  const QuorvelRun run = Run(options);
  EXPECT_TRUE(run.result.exited);
  EXPECT_EQ(run.result.exit_status, 255);
  EXPECT_EQ(ReadFor(pty.master, kBanner.size() + 4), kBanner + "^C\r\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(PendingInputBytes(pty.slave), 0);
  ClosePty(pty);
}

}  // namespace
}  // namespace quorvel_test
