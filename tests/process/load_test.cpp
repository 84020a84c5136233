// Many runs at once over one event file: nothing the program does to the
// file (it opens it for reading only, and takes no lock) may disturb
// another run.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/descriptors.h"
#include "support/quorvel_fixture.h"

namespace quorvel_test {
namespace {

using LoadTest = QuorvelTest;

constexpr int kRuns = 64;

// Every status, time, level and weekday pattern turns up somewhere in 2000
// records, which make some 78 KB of output: six hundred buffers and more.
std::string ManyRecords() {
  std::string bytes;
  for (int i = 0; i < 2000; ++i) {
    const std::string start = std::to_string(10 + i % 14) + ":" + std::to_string(10 + i % 50);
    bytes += EncodeEventRecord({static_cast<std::uint8_t>(i % 4), start,
                                static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i),
                                static_cast<std::uint8_t>(i % 3 == 0),
                                "2" + std::to_string(i % 8) + ".12.26"});
  }
  return bytes;
}

TEST_F(LoadTest, SixtyFourRunsAtOnceListTheSameBytesAsOne) {
  WriteScratchFile("events.ra", ManyRecords());
  const FileState before = StateOf(Path("events.ra"));
  const QuorvelRun single = Run();
  ASSERT_EQ(single.result.exit_status, 0);
  ASSERT_GT(single.out.size(), 600 * 128u);

  // All are started before the first is waited for.
  std::vector<pid_t> children;
  std::vector<int> outputs;
  for (int i = 0; i < kRuns; ++i) {
    ChildOptions options = Options();
    outputs.push_back(OpenForOutput(Path("listing." + std::to_string(i))));
    // Standard error goes to the same file, where it must add nothing.
    options.stdout_fd = outputs.back();
    options.stderr_fd = outputs.back();
    children.push_back(StartChild(options));
  }
  for (int& fd : outputs) CloseDescriptor(fd);

  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    if (children[i] <= 0) continue;  // StartChild has said why
    const ChildResult result = WaitForChild(children[i], std::chrono::seconds(60));
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(ReadWholeFile(Path("listing." + std::to_string(i))), single.out);
  }
  EXPECT_EQ(StateOf(Path("events.ra")), before);
}

}  // namespace
}  // namespace quorvel_test
