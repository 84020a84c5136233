// quorvel.exe under Wine, seen from the build machine: what only the build
// machine's own means can set up. Wine gives a program whose standard input
// and standard error are a terminal a console on that terminal, turns
// SIGINT into the console's Ctrl-C, and reports a write past a file-size
// limit as a short write, as a full disk does. Run by an ordinary user, it
// shows a file that user may not write with the read-only attribute.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/bounded_wait.h"
#include "support/descriptors.h"
#include "support/private_mounts.h"
#include "support/pseudo_terminal.h"
#include "support/quorvel_fixture.h"
#include "support/scratch_files.h"

namespace quorvel_test {
namespace {

// The directory `path` on Wine's drive Z:, as a Windows user writes it.
std::string OnDriveZ(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

// quorvel.exe through wine-run, with `ra` as its RA; everything else as
// `base` has it.
ChildOptions UnderWine(const ChildOptions& base, const std::string& ra) {
  ChildOptions options = base;
  options.program = QUORVEL_WINE_RUN;
  options.arguments = {QUORVEL_WINE_PREFIX, QUORVEL_WINDOWS_BINARY};
  const char* home = std::getenv("HOME");
  options.environment = {"PATH=/usr/bin:/bin", std::string("HOME=") + (home ? home : "/root"),
                         "RA=" + OnDriveZ(ra)};
  return options;
}

// The same, on the pty as its terminal and console.
ChildOptions OnConsole(const ChildOptions& base, const Pty& pty, const std::string& ra) {
  ChildOptions options = UnderWine(base, ra);
  options.controlling_terminal = pty.slave_path;
  options.stdin_fd = pty.slave;
  options.stderr_fd = pty.slave;
  return options;
}

// The same, started by console_parent.exe, so that the status is the exit
// code Windows keeps for the program (see console_parent.cpp).
ChildOptions ThroughConsoleParent(const ChildOptions& under_wine) {
  ChildOptions options = under_wine;
  options.arguments = {QUORVEL_WINE_PREFIX, QUORVEL_CONSOLE_PARENT,
                       OnDriveZ(QUORVEL_WINDOWS_BINARY)};
  return options;
}

// The POSIX process in which Wine runs the Windows program `name`, in the
// session that `leader` leads; -1 if there is none.
pid_t WindowsProgramInSession(pid_t leader, std::string_view name) {
  DIR* const processes = opendir("/proc");
  if (processes == nullptr) return -1;
  pid_t found = -1;
  while (const dirent* entry = readdir(processes)) {
    // The entries that are processes are named by their number alone.
    const std::string_view number(entry->d_name);
    pid_t pid = 0;
    const std::from_chars_result parsed =
        std::from_chars(number.data(), number.data() + number.size(), pid);
    if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size()) continue;
    if (pid <= 0 || getsid(pid) != leader) continue;
    // Once started, Wine puts the Windows command line of the program in
    // the first argument: the program's path, then its arguments after a
    // blank. The parent's arguments name the program too, so only the path
    // counts.
    const std::string arguments = ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline");
    const std::string_view first_argument =
        std::string_view(arguments).substr(0, arguments.find('\0'));
    const std::string_view program = first_argument.substr(0, first_argument.find(' '));
    if (program.ends_with(name)) {
      found = pid;
      break;
    }
  }
  closedir(processes);
  return found;
}

using WineConsoleTest = QuorvelTest;

TEST_F(WineConsoleTest, BannerGoesToTheConsoleAndNeverToRedirectedOutput) {
  WriteScratchFile("events.ra", kOneRecord);
  Pty pty = OpenRawPty();
  const QuorvelRun run = Run(OnConsole(Options(), pty, scratch_));
  EXPECT_EQ(run.result.exit_status, 0);
  EXPECT_EQ(run.out, Listing({kOneRow}));
  // Wine's console wraps what it writes in its own cursor controls. The
  // program writes nothing to standard error, which is the pty too.
  const std::string screen = ReadAvailable(pty.master, std::chrono::milliseconds(200));
  EXPECT_NE(screen.find(kBanner), std::string::npos) << screen;
  EXPECT_EQ(screen.find("STA Start"), std::string::npos) << screen;
  ClosePty(pty);
}

using WineBreakTest = FifoEventFileTest;

// Ctrl-C while the program waits for the next record. Wine cannot cut the
// waiting read short, so the request is acted on when the read returns:
// the run ends there with status 255, the rows written are kept and no
// report is written.
TEST_F(WineBreakTest, CtrlCEndsTheRunAtTheNextBoundary) {
  Pty pty = OpenRawPty();
  Start(ThroughConsoleParent(OnConsole(Options(), pty, scratch_)));
  Feed(kOneRecord);
  // SIGINT to the program alone, which Wine turns into its Ctrl-C; the
  // parent has left the console and takes no part.
  const pid_t program = WindowsProgramInSession(child_, "quorvel.exe");
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGINT), 0);

  // Records until the program has seen the request. When Windows runs the
  // handler is Windows's affair: within a record or two here, but on a
  // loaded machine no count of records bounds it, so the bound is time.
  int fed = 1;
  const auto ended = [&] { return ProcessState(child_) == 'Z'; };  // not yet reaped
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (!ended() && Clock::now() < deadline) {
    ASSERT_EQ(write(feed_, kOneRecord.data(), kOneRecord.size()),
              static_cast<ssize_t>(kOneRecord.size()));
    ++fed;
    ASSERT_TRUE(WaitUntil([&] { return ended() || PendingInputBytes(feed_) == 0; }));
    WaitUntil(ended, std::chrono::milliseconds(100));
  }
  const ChildResult result = End();
  EXPECT_EQ(result.exit_status, 255) << "signal " << result.signal << ", timed out "
                                     << result.timed_out << ", records fed " << fed;

  std::string all_rows = Listing({});
  for (int i = 0; i < fed; ++i) all_rows += kOneRow + "\r\n";
  const std::string listed = Listed();
  EXPECT_GE(listed.size(), Listing({kOneRow}).size());
  EXPECT_EQ(all_rows.compare(0, listed.size(), listed), 0) << listed;
  EXPECT_EQ(listed.find("Runtime error"), std::string::npos);
  ClosePty(pty);
}

using WineOutputTest = QuorvelTest;

TEST_F(WineOutputTest, FullDiskEndsAfterTheOperationThatFilledTheBuffer) {
  WriteScratchFile("events.ra", TenRecords());
  // Unlimited first: the listing that each limit cuts short. Wine's server
  // is already running (the tests' fixture starts it), so it is not started
  // under a limit of the tests' making.
  const QuorvelRun clean = Run(UnderWine(Options(), scratch_));
  ASSERT_EQ(clean.result.exit_status, 0);
  ASSERT_EQ(clean.out.size(), 486u);
  for (const FullDiskCase& c : kFullDiskCases) {
    SCOPED_TRACE(c.name);
    ChildOptions options = UnderWine(Options(), scratch_);
    options.file_size_limit = c.limit;
    // Ignored here, unlike on POSIX: Wine is a POSIX program that does not
    // ignore SIGXFSZ, and a Windows program has no say in it. With the
    // default action the limit ends Wine itself, which is not what is
    // tested here.
    options.ignored_signals = {SIGXFSZ};
    const QuorvelRun run = Run(options);
    // A write that takes nothing at all, as when the limit falls where a
    // hand-over begins, fails with EFBIG, which Wine reports as a general
    // failure; a full disk would be ERROR_DISK_FULL, 101.
    const bool takes_nothing = c.status != 0 && c.limit % 128 == 0;
    EXPECT_EQ(run.result.exit_status, takes_nothing ? 162 : c.status);
    EXPECT_EQ(run.out, clean.out.substr(0, static_cast<std::size_t>(c.limit)));
  }
}

// A disk that is full for real: Wine answers a write that finds no room
// with ERROR_DISK_FULL, which is 101 on a file, as a write that takes only
// part of what it was handed is, the last hand-over at the end included.
TEST_F(WineOutputTest, FullDiskEndsTheRunWith101) {
  FullDisk disk = MountFullDisk(Path("full"));
  if (!disk.mounted) GTEST_SKIP() << disk.why_not;
  for (const RealFullDiskCase& c : RealFullDiskCases()) {
    SCOPED_TRACE(c.name);
    WriteScratchFile("events.ra", c.records);
    const QuorvelRun clean = Run(UnderWine(Options(), scratch_));
    EXPECT_EQ(clean.result.exit_status, 0);
    int out = OpenWithRoom(disk, "listing", c.room);
    if (out == -1) continue;
    ChildOptions options = UnderWine(Options(), scratch_);
    options.stdout_fd = out;
    const QuorvelRun run = Run(options);
    CloseDescriptor(out);
    EXPECT_EQ(run.result.exit_status, c.status);
    const std::string written = ReadWholeFile(disk.directory + "/listing");
    EXPECT_EQ(written.substr(disk.size - c.room), clean.out.substr(0, c.room));
    unlink((disk.directory + "/listing").c_str());
  }
  UnmountFullDisk(&disk);
}

// /dev/full is a character device to Wine too, and it answers every write
// with ERROR_DISK_FULL: a device that says it is full is a printer out of
// paper, 159, as the POSIX program says for the same device.
TEST_F(WineOutputTest, FullDeviceIsAPrinterOutOfPaper) {
  WriteScratchFile("events.ra", TenRecords());
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_NE(full, -1);
  ChildOptions options = UnderWine(Options(), scratch_);
  options.stdout_fd = full;
  const QuorvelRun run = Run(options);
  close(full);
  EXPECT_EQ(run.result.exit_status, 159);
}

// A POSIX pipe whose reader has gone, as a shell's pipeline leaves it: Wine
// answers the write with ERROR_PIPE_NOT_CONNECTED (233), where a Windows
// pipe whose reader closed its end gives ERROR_NO_DATA (232; the Windows
// tests show that). One record is less than a buffer, so the failing
// hand-over is the last one, which a complete listing checks.
TEST_F(WineOutputTest, PosixPipeWithoutReaderIsNotConnected) {
  WriteScratchFile("events.ra", kOneRecord);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  close(pipe_ends[0]);
  ChildOptions options = UnderWine(Options(), scratch_);
  options.stdout_fd = pipe_ends[1];
  const QuorvelRun run = Run(options);
  close(pipe_ends[1]);
  EXPECT_TRUE(run.result.exited) << "killed by signal " << run.result.signal;
  EXPECT_EQ(run.result.exit_status, 233);
}

// Wine run as root opens any file for writing, since root may write it; run
// by an ordinary user, it shows a file that user may not write with the
// read-only attribute and refuses to open it for writing, as Windows does.
// So quorvel.exe runs here as 'nobody' (when the tests run as root), with
// a Wine prefix of that user's own, made once for the suite in a directory
// the user can reach, beside copies of the run scripts and the program:
// the build tree may lie where only root may enter.
class WineAsAnOrdinaryUserTest : public QuorvelTest {
 protected:
  static void SetUpTestSuite() {
    home_ = MakeTemporaryDirectory();
    if (geteuid() == 0) {
      uid_t uid = 0;
      gid_t gid = 0;
      if (!LookUpNobody(uid, gid) || chown(home_.c_str(), uid, gid) != 0) {
        ADD_FAILURE() << "cannot give " << home_ << " to 'nobody'";
      }
    }
    const std::string run = QUORVEL_WINE_RUN;
    const std::string scripts = run.substr(0, run.rfind('/') + 1);
    for (const char* script : {"wine-run", "wine-start", "wine-settings", "wine-stop"}) {
      WriteWholeFile(home_ + "/" + script, ReadWholeFile(scripts + script), 0755);
    }
    WriteWholeFile(home_ + "/quorvel.exe", ReadWholeFile(QUORVEL_WINDOWS_BINARY), 0755);
    // The new prefix takes some seconds; no test's own wait should.
    const ChildResult started = RunChild(AsTheUser("wine-start", {}), std::chrono::seconds(120));
    if (started.exit_status != 0) ADD_FAILURE() << "wine-start as an ordinary user failed";
  }

  static void TearDownTestSuite() {
    RunChild(AsTheUser("wine-stop", {}), std::chrono::seconds(60));
    RemoveTree(home_);
  }

  // The user's copy of `script`, given the user's prefix and then
  // `arguments`, run as that user with the home directory as HOME.
  static ChildOptions AsTheUser(const std::string& script, std::vector<std::string> arguments) {
    ChildOptions options;
    options.program = home_ + "/" + script;
    options.arguments = {home_ + "/wine-prefix"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.environment = {"PATH=/usr/bin:/bin", "HOME=" + home_};
    options.run_as_nobody = true;
    return options;
  }

  static std::string home_;
};

std::string WineAsAnOrdinaryUserTest::home_;

TEST_F(WineAsAnOrdinaryUserTest, AFileTheUserMayReadButNotWriteLists) {
  struct Case {
    const char* name;
    bool the_users;  // owned by the user who runs Wine, or by root
    mode_t mode;
    std::string expected;
    int status;
  };
  const Case cases[] = {
      {"0644, root's: read-only to Windows", false, 0644, Listing({kRowA}), 0},
      {"0444, the user's: read-only to Windows", true, 0444, Listing({kRowA}), 0},
      {"0200, the user's: write-only", true, 0200, kReadError, 1},
      {"0600, root's: no access", false, 0600, kReadError, 1},
  };
  // Run by any user but root, Wine runs as that user, who has no file of
  // root's to try.
  const bool as_root = geteuid() == 0;
  uid_t uid = geteuid();
  gid_t gid = getegid();
  if (as_root) {
    ASSERT_TRUE(LookUpNobody(uid, gid));
  }
  for (const Case& c : cases) {
    if (!c.the_users && !as_root) continue;
    SCOPED_TRACE(c.name);
    WriteScratchFile("events.ra", kRecordA, c.mode);
    if (c.the_users) {
      ASSERT_EQ(chown(Path("events.ra").c_str(), uid, gid), 0);
    }
    const FileState before = StateOf(Path("events.ra"));
    ChildOptions options = AsTheUser("wine-run", {home_ + "/quorvel.exe"});
    options.environment.push_back("RA=" + OnDriveZ(scratch_));
    options.working_directory = scratch_;
    const QuorvelRun run = Run(options);
    EXPECT_EQ(run.result.exit_status, c.status);
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(StateOf(Path("events.ra")), before);
    unlink(Path("events.ra").c_str());
  }
}

}  // namespace
}  // namespace quorvel_test
