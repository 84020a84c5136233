// Standard output of the built program: closed, a full device, a pipe whose
// reader went away, a file that fills up, and a terminal.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/descriptors.h"
#include "support/private_mounts.h"
#include "support/pseudo_terminal.h"
#include "support/quorvel_fixture.h"
#include "support/scratch_files.h"

namespace quorvel_test {
namespace {

using OutputTest = QuorvelTest;

TEST_F(OutputTest, ClosedStandardOutputEndsBeforeTheFileIsOpened) {
  WriteScratchFile("events.ra", kOneRecord);
  const FileState before = StateOf(Path("events.ra"));
  // With a terminal, so that the screen, too, could take descriptor 1.
  Pty pty = OpenRawPty();
  ChildOptions options = Options();
  options.close_stdout = true;
  options.controlling_terminal = pty.slave_path;
  const QuorvelRun run = Run(options);
  EXPECT_TRUE(run.result.exited);
  EXPECT_EQ(run.result.exit_status, 9);  // EBADF
  EXPECT_EQ(run.err, "");
  // The banner, and nothing of the table or the report.
  EXPECT_EQ(ReadFor(pty.master, kBanner.size()), kBanner);
  EXPECT_EQ(ReadAvailable(pty.master), "");
  ClosePty(pty);
  EXPECT_EQ(StateOf(Path("events.ra")), before);
}

// /dev/full is a character device that answers every write with ENOSPC, as
// a printer out of paper does.
TEST_F(OutputTest, FullDeviceIsAPrinterOutOfPaper) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_NE(full, -1);
  for (const bool file_present : {true, false}) {
    SCOPED_TRACE(file_present ? "listing" : "ReadERROR");
    if (file_present) {
      WriteScratchFile("events.ra", TenRecords());
    } else {
      unlink(Path("events.ra").c_str());
    }
    ChildOptions options = Options();
    options.stdout_fd = full;
    const QuorvelRun run = Run(options);
    EXPECT_EQ(run.result.exit_status, 159);
    EXPECT_EQ(run.err, "");
  }
  close(full);
}

TEST_F(OutputTest, PipeWithoutReaderIsAFailedWrite) {
  WriteScratchFile("events.ra", TenRecords());
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  close(pipe_ends[0]);
  ChildOptions options = Options();
  options.stdout_fd = pipe_ends[1];
  const QuorvelRun run = Run(options);
  close(pipe_ends[1]);
  EXPECT_TRUE(run.result.exited);         // not killed by SIGPIPE
  EXPECT_EQ(run.result.exit_status, 32);  // EPIPE
  EXPECT_EQ(run.err, "");
}

TEST_F(OutputTest, PipeGetsTheSameBytesAsAFile) {
  WriteScratchFile("events.ra", TenRecords());
  const QuorvelRun to_file = Run();
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  ChildOptions options = Options();
  options.stdout_fd = pipe_ends[1];
  const pid_t child = StartChild(options);
  close(pipe_ends[1]);
  const std::string piped = ReadFor(pipe_ends[0], to_file.out.size() + 1);
  close(pipe_ends[0]);
  EXPECT_EQ(WaitForChild(child).exit_status, 0);
  EXPECT_EQ(piped, to_file.out);
}

// A file-size limit, set as `ulimit -f` sets it, stands in for the full
// disk. A shell leaves SIGXFSZ at its default action, which would kill the
// program at the write that crosses the limit; a parent may also have left
// it ignored. Either way the write fails, and the run ends as documented.
TEST_F(OutputTest, FullDiskEndsAfterTheOperationThatFilledTheBuffer) {
  WriteScratchFile("events.ra", TenRecords());
  const QuorvelRun clean = Run();
  ASSERT_EQ(clean.result.exit_status, 0);
  ASSERT_EQ(clean.out.size(), 486u);
  struct Start {
    const char* name;
    std::vector<int> ignored_signals;
  };
  const Start starts[] = {
      {"SIGXFSZ at its default action, as a shell leaves it", {}},
      {"SIGXFSZ ignored", {SIGXFSZ}},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    for (const FullDiskCase& c : kFullDiskCases) {
      SCOPED_TRACE(c.name);
      ChildOptions options = Options();
      options.file_size_limit = c.limit;
      options.ignored_signals = start.ignored_signals;
      const QuorvelRun run = Run(options);
      EXPECT_TRUE(run.result.exited) << "killed by signal " << run.result.signal;
      EXPECT_EQ(run.result.exit_status, c.status);
      // What reached the file is the output up to the limit, and the report
      // never fits behind it.
      EXPECT_EQ(run.out, clean.out.substr(0, static_cast<std::size_t>(c.limit)));
      EXPECT_EQ(run.err, "");
    }
  }
}

// Standard output that fails at every hand-over: a file opened for reading
// only (EBADF), or a pipe whose reader has gone (EPIPE).
enum class FailingOutput { kReadOnlyFile, kPipeWithoutReader };
constexpr FailingOutput kFailingOutputs[] = {FailingOutput::kReadOnlyFile,
                                             FailingOutput::kPipeWithoutReader};

const char* NameOf(FailingOutput kind) {
  return kind == FailingOutput::kReadOnlyFile ? "a file opened read-only"
                                              : "a pipe whose reader has gone";
}

int ErrorOf(FailingOutput kind) { return kind == FailingOutput::kReadOnlyFile ? EBADF : EPIPE; }

class FailingOutputTest : public QuorvelTest {
 protected:
  // Runs the program with standard output of that kind, opened here and
  // closed again after the run. The read-only file is "listing".
  QuorvelRun RunTo(FailingOutput kind) const {
    int fd = -1;
    if (kind == FailingOutput::kReadOnlyFile) {
      WriteWholeFile(Path("listing"), "", 0644);
      fd = open(Path("listing").c_str(), O_RDONLY | O_CLOEXEC);
    } else {
      int pipe_ends[2];
      if (pipe2(pipe_ends, O_CLOEXEC) == 0) {
        close(pipe_ends[0]);
        fd = pipe_ends[1];
      }
    }
    EXPECT_NE(fd, -1);
    ChildOptions options = Options();
    options.stdout_fd = fd;
    QuorvelRun run = Run(options);
    CloseDescriptor(fd);
    EXPECT_TRUE(run.result.exited) << "killed by signal " << run.result.signal;
    EXPECT_EQ(run.err, "");
    return run;
  }
};

// One record makes 126 bytes, less than a buffer: its whole listing waits
// for the last hand-over, which a complete listing checks like any other.
// The report cannot get through either, and the run ends with the error.
TEST_F(FailingOutputTest, LastHandOverThatFailsEndsTheRunWithItsError) {
  WriteScratchFile("events.ra", kOneRecord);
  for (const FailingOutput kind : kFailingOutputs) {
    SCOPED_TRACE(NameOf(kind));
    EXPECT_EQ(RunTo(kind).result.exit_status, ErrorOf(kind));
  }
  EXPECT_EQ(ReadWholeFile(Path("listing")), "");
}

// A run that already ends on a failure keeps its status, whatever its last
// hand-over meets.
TEST_F(FailingOutputTest, RunThatEndsOnAFailureKeepsItsStatusAtTheLastHandOver) {
  for (const FailedRunCase& c : FailedRunCases()) {
    SCOPED_TRACE(c.name);
    if (c.file_present) {
      WriteScratchFile("events.ra", c.bytes);
    } else {
      unlink(Path("events.ra").c_str());
    }
    for (const FailingOutput kind : kFailingOutputs) {
      SCOPED_TRACE(NameOf(kind));
      EXPECT_EQ(RunTo(kind).result.exit_status, c.status);
    }
  }
}

// The same with a file-size limit that cuts the last buffer of a listing
// that ends with the report 100: the report does not fit, the status stays.
TEST_F(OutputTest, ShortFileKeepsItsStatusWhenTheLastBufferIsCut) {
  WriteScratchFile("events.ra", TenRecords() + "x");
  const QuorvelRun clean = Run();
  ASSERT_EQ(clean.result.exit_status, 100);
  ASSERT_EQ(clean.out.size(), 486u + kShortReadReport.size());
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default action");
    ChildOptions options = Options();
    options.file_size_limit = 400;
    if (ignored) options.ignored_signals = {SIGXFSZ};
    const QuorvelRun run = Run(options);
    EXPECT_TRUE(run.result.exited) << "killed by signal " << run.result.signal;
    EXPECT_EQ(run.result.exit_status, 100);
    EXPECT_EQ(run.out, clean.out.substr(0, 400));
    EXPECT_EQ(run.err, "");
  }
}

// A disk that is full for real: the write that finds no room fails with
// ENOSPC. The report never fits.
TEST_F(OutputTest, FullDiskEndsTheRunWith101) {
  FullDisk disk = MountFullDisk(Path("full"));
  if (!disk.mounted) GTEST_SKIP() << disk.why_not;
  for (const RealFullDiskCase& c : RealFullDiskCases()) {
    SCOPED_TRACE(c.name);
    WriteScratchFile("events.ra", c.records);
    const QuorvelRun clean = Run();
    EXPECT_EQ(clean.result.exit_status, 0);
    int out = OpenWithRoom(disk, "listing", c.room);
    if (out == -1) continue;
    ChildOptions options = Options();
    options.stdout_fd = out;
    const QuorvelRun run = Run(options);
    CloseDescriptor(out);
    EXPECT_TRUE(run.result.exited) << "killed by signal " << run.result.signal;
    EXPECT_EQ(run.result.exit_status, c.status);
    const std::string written = ReadWholeFile(disk.directory + "/listing");
    EXPECT_EQ(written.substr(disk.size - c.room), clean.out.substr(0, c.room));
    EXPECT_EQ(run.err, "");
    unlink((disk.directory + "/listing").c_str());
  }
  UnmountFullDisk(&disk);
}

// On a terminal each write goes out at once; the bytes are the same, and a
// failure's report follows them there.
TEST_F(OutputTest, TerminalGetsTheSameBytesAsAFile) {
  WriteScratchFile("events.ra", TenRecords() + "partial");
  const QuorvelRun to_file = Run();
  ASSERT_EQ(to_file.result.exit_status, 100);
  Pty pty = OpenRawPty();
  ChildOptions options = Options();
  options.stdout_fd = pty.slave;
  const pid_t child = StartChild(options);
  const std::string shown = ReadFor(pty.master, to_file.out.size());
  EXPECT_EQ(WaitForChild(child).exit_status, 100);
  EXPECT_EQ(shown, to_file.out);
  EXPECT_EQ(shown.substr(shown.size() - 33), "Runtime error 100 at 0002:0610.\r\n");
  ClosePty(pty);
}

// A terminal that has hung up answers writes with EIO, a general failure.
TEST_F(OutputTest, HungUpTerminalIsAGeneralFailure) {
  WriteScratchFile("events.ra", TenRecords());
  Pty pty = OpenRawPty();
  CloseDescriptor(pty.master);
  ChildOptions options = Options();
  options.stdout_fd = pty.slave;
  const QuorvelRun run = Run(options);
  EXPECT_EQ(run.result.exit_status, 162);
  EXPECT_EQ(run.err, "");
  ClosePty(pty);
}

// On a character device each line goes out when it is written: the heading
// and the rule are on the terminal while the program waits for the first
// record. A file gets nothing until a buffer is full.
using OutputTimingTest = FifoEventFileTest;

TEST_F(OutputTimingTest, TerminalSeesEachLineAsItIsWritten) {
  Pty pty = OpenRawPty();
  ChildOptions options = Options();
  options.stdout_fd = pty.slave;
  Start(options);
  EXPECT_EQ(ReadFor(pty.master, Listing({}).size()), Listing({}));
  Feed(kOneRecord);
  const std::string row = kOneRow + "\r\n";
  EXPECT_EQ(ReadFor(pty.master, row.size()), row);
  ASSERT_EQ(kill(child_, SIGINT), 0);
  EXPECT_EQ(End().exit_status, 255);
  EXPECT_EQ(ReadAvailable(pty.master), "");
  ClosePty(pty);
}

TEST_F(OutputTimingTest, FileWaitsForAFullBuffer) {
  Start();
  Feed(kOneRecord);  // 40 + 46 + 40 bytes so far: less than a buffer
  EXPECT_EQ(Listed(), "");
  Feed(kOneRecord);  // 166 bytes: one buffer handed over
  EXPECT_EQ(Listed(), Listing({kOneRow, kOneRow}).substr(0, 128));
  ASSERT_EQ(kill(child_, SIGINT), 0);
  EXPECT_EQ(End().exit_status, 255);
  EXPECT_EQ(Listed().size(), 166u);
}

// A row whose line end fills the buffer hands it over at once: a pipe's
// reader has both buffers while the program waits for the next record,
// not only the first until some later byte comes.
TEST_F(OutputTimingTest, BufferFilledByARowsEndGoesOutAtOnce) {
  const std::string listing = ListingEndingOnASecondBuffer();
  ASSERT_EQ(listing.size(), 2 * expected_output::kOutputBufferSize);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  ChildOptions options = Options();
  options.stdout_fd = pipe_ends[1];
  Start(options);
  close(pipe_ends[1]);
  Feed(RecordsEndingOnASecondBuffer());
  EXPECT_EQ(ReadAvailable(pipe_ends[0]), listing);
  ASSERT_EQ(kill(child_, SIGINT), 0);
  EXPECT_EQ(End().exit_status, 255);
  EXPECT_EQ(ReadAvailable(pipe_ends[0]), "");
  close(pipe_ends[0]);
}

}  // namespace
}  // namespace quorvel_test
