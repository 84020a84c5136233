// quorvel-make-events as a process, started as a shell starts it: what it
// writes for a schedule, what it says on standard error, its exit status,
// its usage, its refusal to write records to a terminal, and its
// replacement of an event file with -o, which a mistake or a failed write
// leaves as it was.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "events/event_record.h"
#include "support/bounded_wait.h"
#include "support/child_process.h"
#include "support/descriptors.h"
#include "support/event_writer.h"
#include "support/fault_injection_protocol.h"
#include "support/injected_faults.h"
#include "support/private_mounts.h"
#include "support/programs_under_test.h"
#include "support/pseudo_terminal.h"
#include "support/scratch_files.h"

namespace {

using namespace std::string_literals;
using quorvel_test::ReadWholeFile;
using quorvel_test::WriteWholeFile;

constexpr int kWaitMilliseconds = 20000;

// The record writer under test.
const std::string& Tool() { return quorvel_test::Programs().make_events; }

// The record writer as a shell's command line starts it: through the
// build's emulator when it is built for another CPU.
std::string ToolCommand() {
  std::string command;
  for (const std::string& word : quorvel_test::Programs().emulator) command += word + " ";
  return command + Tool();
}

struct ToolRun {
  bool exited = false;  // false also when it could not be started or did not end in time
  int status = -1;
  std::string out;  // standard output, when it went to a file
  std::string err;
};

// The SHA-256 digest of the file at `path`, as sha256sum gives it, in
// lower-case hexadecimal; empty when it cannot be had.
std::string Sha256SumOf(const std::string& path) {
  const std::string sum_path = path + ".sha256";
  const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(sum_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  quorvel_test::ChildOptions options;
  options.program = "/usr/bin/sha256sum";
  options.on_this_cpu = true;
  options.environment = {"PATH=/usr/bin:/bin"};
  options.stdin_fd = in;
  options.stdout_fd = out;
  const quorvel_test::ChildResult result =
      in == -1 || out == -1 ? quorvel_test::ChildResult{} : quorvel_test::RunChild(options);
  if (in != -1) close(in);
  if (out != -1) close(out);
  const std::string sum = ReadWholeFile(sum_path);
  unlink(sum_path.c_str());
  return result.exited && result.exit_status == 0 && sum.size() >= 64 ? sum.substr(0, 64) : "";
}

class MakeEventsTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = quorvel_test::MakeTemporaryDirectory();
    ASSERT_NE(directory_, "");
  }

  // Every test's files, whatever it made.
  void TearDown() override { quorvel_test::RemoveTree(directory_); }

  // Runs the tool on `input` as a shell starts it: every signal at its
  // default action and none blocked (see ChildOptions). Standard output
  // goes to `stdout_fd`, or to a file whose bytes come back in `out`;
  // standard input comes from `stdin_fd`, or from a file that holds
  // `input`.
  ToolRun Run(const std::vector<std::string>& arguments, const std::string& input,
              int stdout_fd = -1, int stdin_fd = -1) {
    ToolRun run;
    const std::string in_path = directory_ + "/in";
    const std::string out_path = directory_ + "/out";
    const std::string err_path = directory_ + "/err";
    if (!WriteWholeFile(in_path, input)) return run;
    quorvel_test::ChildOptions options;
    options.program = Tool();
    options.arguments = arguments;
    options.environment = {"PATH=/usr/bin:/bin"};
    options.environment.insert(options.environment.end(), environment_.begin(), environment_.end());
    options.stdin_fd = stdin_fd != -1 ? stdin_fd : open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    options.stdout_fd = stdout_fd != -1 ? stdout_fd : quorvel_test::OpenForOutput(out_path);
    options.stderr_fd = quorvel_test::OpenForOutput(err_path);
    const quorvel_test::ChildResult result =
        options.stdin_fd == -1 || options.stdout_fd == -1 || options.stderr_fd == -1
            ? quorvel_test::ChildResult{}
            : quorvel_test::RunChild(options, std::chrono::milliseconds(kWaitMilliseconds));
    if (stdin_fd == -1 && options.stdin_fd != -1) close(options.stdin_fd);
    if (stdout_fd == -1 && options.stdout_fd != -1) close(options.stdout_fd);
    if (options.stderr_fd != -1) close(options.stderr_fd);
    if (result.timed_out) {
      ADD_FAILURE() << "did not end within " << kWaitMilliseconds << " ms";
      return run;
    }
    run.exited = result.exited;
    run.status = result.exited ? result.exit_status : -1;
    if (stdout_fd == -1) run.out = ReadWholeFile(out_path);
    run.err = ReadWholeFile(err_path);
    return run;
  }

  std::string directory_;
  // Entries of the tool's environment besides PATH.
  std::vector<std::string> environment_;
};

// What the terminal shows: reads the master until `size` bytes have come,
// or until nothing more comes within `quiet_milliseconds`; never reads
// past `size`.
std::string TerminalShows(const quorvel_test::Pty& terminal, std::size_t size,
                          int quiet_milliseconds) {
  std::string shown;
  while (shown.size() < size) {
    pollfd ready = {terminal.master, POLLIN, 0};
    if (poll(&ready, 1, quiet_milliseconds) != 1) break;
    char block[4096];
    const ssize_t got = read(terminal.master, block, std::min(sizeof block, size - shown.size()));
    if (got <= 0) break;
    shown.append(block, static_cast<size_t>(got));
  }
  return shown;
}

const std::string kName = "quorvel-make-events: ";
const std::string kUsageStart = "Usage: quorvel-make-events --edit [EVENTS]\n";

TEST_F(MakeEventsTest, SchedulesGiveTheirRecordsOrSayWhatIsWrong) {
  const std::string empty_warning =
      kName +
      "the schedule has no events: the event file is empty, and quorvel lists it as the "
      "heading, the rule and \"Runtime error 100\"\n";
  struct Case {
    const char* name;
    std::string schedule;
    std::string records;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"decimal numbers with leading zeros, and a trailing comment",
       "010 08:00 010 08 1 21.12.26 # a comment\n",
       EncodeEventRecord({10, "08:00", 10, 8, 1, "21.12.26"}), "", 0},
      {"CR LF line ends, and a last line without one",
       "# header\r\n1 a 1 0x3E 0 b\r\n\r\n2 \"\" 2 2 0 \"\"",
       EncodeEventRecord({1, "a", 1, 0x3E, 0, "b"}) + EncodeEventRecord({2, "", 2, 2, 0, ""}), "",
       0},
      {"every wrong line is named, and nothing is written",
       "1 a 0 0 0 b\n1 a 300 0 0 b\n\n1 a 0 0 0 21.12.2026\n", "",
       kName +
           "(standard input):2: level: \"300\": expected a number from 0 to 255 (decimal, or "
           "hexadecimal "
           "after 0x)\n" +
           kName +
           "(standard input):4: last run: \"21.12.2026\" has 10 bytes: expected at most 8\n" +
           kName + "nothing written\n",
       2},
      {"comments alone: an empty file, and a word about it", "# nothing yet\n\n", "", empty_warning,
       0},
      {"a UTF-8 byte-order mark first is no part of the schedule",
       "\xEF\xBB\xBF"
       "1 a 1 1 1 b\n",
       EncodeEventRecord({1, "a", 1, 1, 1, "b"}), "", 0},
      {"UTF-16 is named as such",
       "\xFF\xFE"
       "1\0 \0"s,
       "",
       kName +
           "the schedule is UTF-16 text (it begins with a byte-order mark): save it as ASCII "
           "or UTF-8\n" +
           kName + "nothing written\n",
       2},
      {"UTF-16 big-endian too",
       "\xFE\xFF"
       "\0"
       "1\0 "s,
       "",
       kName +
           "the schedule is UTF-16 text (it begins with a byte-order mark): save it as ASCII "
           "or UTF-8\n" +
           kName + "nothing written\n",
       2},
      {"a NUL byte in a text is shown, and what follows it", "1 \"a\0bcdef\" 1 1 1 b\n"s, "",
       kName + "(standard input):1: start time: \"a\\x00bcdef\" has 7 bytes: expected at most 5\n" +
           kName + "nothing written\n",
       2},
      {"a line of 60,000 bytes is shown in part", "1 " + std::string(60000, 'x') + " 1 1 1 b\n", "",
       kName + "(standard input):1: start time: \"" + std::string(40, 'x') +
           "\"... has 60000 bytes: expected at most 5\n" + kName + "nothing written\n",
       2},
      {"a line of two megabytes is refused by its length",
       "1 a 1 1 1 b\n1 " + std::string(2000000, 'x') + " 1 1 1 b\n", "",
       kName + "(standard input):2: longer than 65536 bytes: the schedule is read no further\n" +
           kName + "nothing written\n",
       2},
      {"no input at all", "", "", empty_warning, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Run({}, c.schedule);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.records);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(MakeEventsTest, HelpPrintsTheUsageWithoutReadingTheSchedule) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
        std::vector<std::string>{"--help", "more"}}) {
    SCOPED_TRACE(arguments.size());
    const ToolRun run = Run(arguments, "1 a 1 1 1 b\n");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, kUsageStart.size()), kUsageStart);
    EXPECT_NE(run.out.find("events.ra(5)"), std::string::npos);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(MakeEventsTest, WrongArgumentsAreRefused) {
  const std::string see = " (see quorvel-make-events --help)\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {{"--schedule"}, kName + "unknown option \"--schedule\"" + see, 2},
      {{"-x", "in"}, kName + "unknown option \"-x\"" + see, 2},
      {{"-o"}, kName + "-o needs a file name" + see, 2},
      {{"-o", ""}, kName + "-o needs a file name" + see, 2},
      {{"-o", "a", "-o", "b"}, kName + "-o given twice" + see, 2},
      {{"--output"}, kName + "--output needs a file name" + see, 2},
      {{"--output="}, kName + "--output needs a file name" + see, 2},
      {{"-oa", "--output=b"}, kName + "-o given twice" + see, 2},
      {{"--output", "a", "-ob"}, kName + "-o given twice" + see, 2},
      {{"--output-file=a"}, kName + "unknown option \"--output-file=a\"" + see, 2},
      {{"a.txt", "b.txt"}, kName + "a second schedule \"b.txt\": give one at most" + see, 2},
      // A name is shown with its control bytes escaped.
      {{"a\x1B[2J"}, kName + "cannot open \"a\\x1B[2J\": No such file or directory\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ToolRun run = Run(c.arguments, "1 a 1 1 1 b\n");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(MakeEventsTest, RecordsAreNeverWrittenToATerminal) {
  quorvel_test::Pty terminal = quorvel_test::OpenRawPty();
  ASSERT_NE(terminal.slave, -1);
  const ToolRun run = Run({}, "1 a 1 1 1 b\n", terminal.slave);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, kName +
                         "standard output is a terminal; the records are binary: write them "
                         "to a file (quorvel-make-events -o events.ra SCHEDULE)\n");
  // The child has ended: anything it wrote is on its way to the master.
  EXPECT_EQ(TerminalShows(terminal, 1, 200), "");
  quorvel_test::ClosePty(terminal);
}

// Nobody types records at a keyboard: without a file, --dump would wait
// in silence for them.
TEST_F(MakeEventsTest, DumpRefusesATerminalAsItsInput) {
  quorvel_test::Pty terminal = quorvel_test::OpenRawPty();
  ASSERT_NE(terminal.slave, -1);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--dump"}, std::vector<std::string>{"--dump", "-"}}) {
    SCOPED_TRACE(arguments.back());
    const ToolRun run = Run(arguments, "", -1, terminal.slave);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kName +
                           "standard input is a terminal; --dump reads the records of an event "
                           "file: name it (quorvel-make-events --dump events.ra)\n");
  }
  quorvel_test::ClosePty(terminal);
}

TEST_F(MakeEventsTest, HelpIsShownOnATerminal) {
  quorvel_test::Pty terminal = quorvel_test::OpenRawPty();
  ASSERT_NE(terminal.slave, -1);
  const ToolRun run = Run({"--help"}, "", terminal.slave);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(TerminalShows(terminal, kUsageStart.size(), kWaitMilliseconds), kUsageStart);
  quorvel_test::ClosePty(terminal);
}

TEST_F(MakeEventsTest, AFailedWriteIsReported) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_NE(full, -1);
  const ToolRun run = Run({}, "1 a 1 1 1 b\n", full);
  close(full);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.substr(0, run.err.find(':', kName.size())), kName + "writing standard output");
}

// The names in a directory, sorted; what a replacement leaves behind.
std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

const std::string kOldRecords = EncodeEventRecord({2, "old", 9, 9, 9, "old"});
const std::string kNewSchedule = "1 08:00 5 0x3E 0 21.12.26\n";
const std::string kNewRecords = EncodeEventRecord({1, "08:00", 5, 0x3E, 0, "21.12.26"});

TEST_F(MakeEventsTest, TheScheduleMayBeNamedOrComeOnStandardInput) {
  const std::string schedule = directory_ + "/schedule.txt";
  ASSERT_TRUE(WriteWholeFile(schedule, kNewSchedule));
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {{schedule}, "# not this\n"},
      {{"--", schedule}, "# not this\n"},
      {{"-"}, kNewSchedule},
      {{"--", "-"}, kNewSchedule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ToolRun run = Run(c.arguments, c.input);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kNewRecords);
    EXPECT_EQ(run.err, "");
  }
}

// -o replaces the file only with a whole, good schedule: a wrong line, a
// text in the wrong encoding or no records at all are seen before the file
// is touched, and leave it as it was, permissions and all.
TEST_F(MakeEventsTest, OutputOptionReplacesTheFileOnlyWhenEveryLineIsRight) {
  const std::string target = directory_ + "/events.ra";
  struct Case {
    const char* name;
    std::string schedule;
    std::string file_after;
    int status;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"a good schedule", kNewSchedule, kNewRecords, 0, {}},
      {"one wrong date among good lines",
       kNewSchedule + "1 a 0 0 0 21.12.2026\n",
       kOldRecords,
       2,
       {}},
      {"UTF-16",
       "\xFF\xFE"
       "1\0"s,
       kOldRecords,
       2,
       {}},
      {"no events, not asked for", "# none\n", kOldRecords, 2, {}},
      {"no events: an empty file, as asked", "# none\n", "", 0, {"--allow-empty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-o", target});
    const ToolRun run = Run(arguments, c.schedule);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadWholeFile(target), c.file_after);
    EXPECT_EQ(ModeOf(target), S_IFREG | 0640);
    EXPECT_EQ(Entries(directory_), (std::vector<std::string>{"err", "events.ra", "in", "out"}));
  }
}

TEST_F(MakeEventsTest, OutputOptionMakesANewFileWithTheUsualPermissions) {
  const std::string target = directory_ + "/events.ra";
  const mode_t mask = umask(0);
  umask(mask);
  const ToolRun run = Run({"-o", target}, kNewSchedule);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(target), kNewRecords);
  EXPECT_EQ(ModeOf(target), S_IFREG | (0666 & ~mask));
}

// What is not a plain file is never replaced: not a link (which a rename
// would turn into a file of its own), a directory or a FIFO (which is not
// even opened, so nothing waits for a reader).
TEST_F(MakeEventsTest, OutputOptionRefusesWhatIsNotARegularFile) {
  const std::string file = directory_ + "/file.ra";
  ASSERT_TRUE(WriteWholeFile(file, kOldRecords));
  const std::string link = directory_ + "/link.ra";
  ASSERT_EQ(symlink("file.ra", link.c_str()), 0);
  const std::string folder = directory_ + "/folder.ra";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string fifo = directory_ + "/fifo.ra";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {link, "it is a symbolic link: name the file it points to"},
      {folder, "it is a directory"},
      {fifo, "it is not a regular file"},
      {directory_ + "/missing/events.ra",
       "cannot make a new file beside it: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const ToolRun run = Run({"-o", c.target}, kNewSchedule);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kName + "\"" + c.target + "\": " + c.reason + ": nothing written\n");
  }
  EXPECT_EQ(ReadWholeFile(file), kOldRecords);
  EXPECT_TRUE(S_ISLNK(ModeOf(link)));
  EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
  EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
  EXPECT_EQ(Entries(directory_), (std::vector<std::string>{"err", "fifo.ra", "file.ra", "folder.ra",
                                                           "in", "link.ra", "out"}));
}

// A copy of the tool where any user may run it: the build's directory may
// be closed to other users.
std::string ToolForEveryone(const std::string& directory) {
  std::string copy = directory + "/quorvel-make-events";
  if (!WriteWholeFile(copy, ReadWholeFile(Tool())) || chmod(copy.c_str(), 0755) != 0) return "";
  return copy;
}

// Runs the tool through the process-test support, for what a shell's
// `ulimit` or another user brings; standard output and error go to files.
// The tool is the build's unless options.program names a copy.
ToolRun RunLimited(const std::string& directory, quorvel_test::ChildOptions options,
                   const std::string& input) {
  ToolRun run;
  const std::string in_path = directory + "/in";
  const std::string err_path = directory + "/err";
  if (!WriteWholeFile(in_path, input)) return run;
  const int in = open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (options.program.empty()) options.program = Tool();
  options.environment.emplace_back("PATH=/usr/bin:/bin");
  options.stdin_fd = in;
  options.stdout_fd = err;
  options.stderr_fd = err;
  const quorvel_test::ChildResult result = quorvel_test::RunChild(options);
  close(in);
  close(err);
  run.exited = result.exited;
  run.status = result.exited ? result.exit_status : -result.signal;
  run.err = ReadWholeFile(err_path);
  return run;
}

// Runs `tool` (a copy that nobody can reach: ToolForEveryone) as nobody,
// with -o `target` and the new schedule on standard input.
ToolRun ReplaceAsNobody(const std::string& directory, const std::string& tool,
                        const std::string& target) {
  quorvel_test::ChildOptions options;
  options.arguments = {"-o", target};
  options.program = tool;
  options.run_as_nobody = true;
  return RunLimited(directory, options, kNewSchedule);
}

// A write that fails half-way (here a file-size limit, as a full disk
// would) fails the run and leaves the old file and nothing else, whether
// SIGXFSZ is ignored or at its default action, which the tool sets aside.
TEST_F(MakeEventsTest, AFailedWriteLeavesTheFileAsItWas) {
  const std::string target = directory_ + "/events.ra";
  std::string schedule;
  for (int i = 0; i < 20; ++i) schedule += kNewSchedule;
  const std::string too_large =
      kName + "\"" + target + "\": cannot write the new file: File too large: nothing written\n";
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
    ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
    quorvel_test::ChildOptions options;
    options.arguments = {"-o", target};
    // Above the message on standard error, which the limit holds to as well.
    options.file_size_limit = 200;
    if (ignored) options.ignored_signals = {SIGXFSZ};
    const ToolRun run = RunLimited(directory_, options, schedule);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, too_large);
    EXPECT_EQ(ReadWholeFile(target), kOldRecords);
    EXPECT_EQ(Entries(directory_), (std::vector<std::string>{"err", "events.ra", "in"}));
  }
}

// A user who may write the file but not its directory cannot have it
// replaced; the tool says so and leaves it. (A shell's > would write into
// it, and lose it to a mistake.)
TEST_F(MakeEventsTest, AFileInADirectoryThatCannotBeWrittenIsLeftAsItWas) {
  const std::string target = directory_ + "/events.ra";
  ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  // Run as nobody, since root would be let in, from a copy beside the
  // file, which nobody can reach wherever the build directory lies.
  const std::string tool = ToolForEveryone(directory_);
  ASSERT_NE(tool, "");
  ASSERT_EQ(chmod(directory_.c_str(), 0555), 0);
  const ToolRun run = ReplaceAsNobody(directory_, tool, target);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kName + "\"" + target +
                         "\": cannot make a new file beside it: Permission denied: nothing "
                         "written\n");
  EXPECT_EQ(ReadWholeFile(target), kOldRecords);
}

// Run by root on a file of another user's, -o keeps its owner and group,
// so that the host system may still open it for writing.
TEST_F(MakeEventsTest, OutputOptionKeepsTheOwnerOfTheFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user's";
  const std::string target = directory_ + "/events.ra";
  ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
  constexpr uid_t kOwner = 65534;
  constexpr gid_t kGroup = 65533;
  ASSERT_EQ(chown(target.c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(chmod(target.c_str(), 0604), 0);
  const ToolRun run = Run({"-o", target}, kNewSchedule);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat status {};
  ASSERT_EQ(stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kOwner);
  EXPECT_EQ(status.st_gid, kGroup);
  EXPECT_EQ(status.st_mode, S_IFREG | 0604);
  EXPECT_EQ(ReadWholeFile(target), kNewRecords);
}

TEST_F(MakeEventsTest, VersionIsTheProgramsOwn) {
  const ToolRun run = Run({"--version"}, kNewSchedule);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "quorvel-make-events " QUORVEL_VERSION "\n");
  EXPECT_EQ(run.err, "");
}

// The option names in `text`: each word that begins with a dash, cut at
// an '=' (--output=FILE) or, for one dash, after its letter (-oFILE).
std::set<std::string> OptionNames(std::string_view text) {
  std::set<std::string> names;
  std::size_t at = 0;
  while ((at = text.find('-', at)) != std::string_view::npos) {
    const bool starts_word = at == 0 || text[at - 1] == ' ' || text[at - 1] == ',';
    const std::size_t end = std::min(text.find_first_of(" ,=", at), text.size());
    if (starts_word && end > at + 1) {
      const std::string_view word = text.substr(at, end - at);
      names.emplace(word.substr(0, word[1] == '-' ? word.size() : 2));
    }
    at = end;
  }
  return names;
}

// The lines of a manual page's section `heading`, font changes taken out
// and "\-" made "-".
std::vector<std::string> ManualSection(const std::string& page, const std::string& heading) {
  std::vector<std::string> lines;
  const std::size_t start = page.find("\n.SH " + heading + "\n");
  if (start == std::string::npos) return lines;
  std::size_t at = page.find('\n', start + 1) + 1;
  while (at < page.size() && page.compare(at, 4, ".SH ") != 0) {
    const std::size_t end = std::min(page.find('\n', at), page.size());
    std::string line = page.substr(at, end - at);
    for (const std::string_view font : {"\\fB", "\\fI", "\\fR", "\\fP"}) {
      for (std::size_t f; (f = line.find(font)) != std::string::npos;) line.erase(f, font.size());
    }
    for (std::size_t dash; (dash = line.find("\\-")) != std::string::npos;) line.erase(dash, 1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The usage text and the manual page say the same about the options and
// the exit statuses: the options the manual's tags name are the ones the
// usage lists, and the statuses are the same numbers.
TEST_F(MakeEventsTest, UsageAndManualPageNameTheSameOptionsAndStatuses) {
  const ToolRun run = Run({"--help"}, "");
  ASSERT_EQ(run.status, 0);
  const std::string page = ReadWholeFile(QUORVEL_SOURCE_DIR "/docs/quorvel-make-events.1");
  ASSERT_FALSE(page.empty());

  std::set<std::string> manual_options;
  const std::vector<std::string> options = ManualSection(page, "OPTIONS");
  for (std::size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] == ".TP") manual_options.merge(OptionNames(options[i + 1]));
  }
  std::set<std::string> manual_statuses;
  const std::vector<std::string> statuses = ManualSection(page, "\"EXIT STATUS\"");
  for (std::size_t i = 0; i + 1 < statuses.size(); ++i) {
    if (statuses[i] == ".TP") manual_statuses.insert(statuses[i + 1].substr(3));
  }

  // The usage's lists: lines of two blanks and an option, or a number,
  // after "Options:" and "Exit status:", to the next empty line.
  std::set<std::string> usage_options;
  std::set<std::string> usage_statuses;
  std::set<std::string>* list = nullptr;
  std::size_t at = 0;
  while (at < run.out.size()) {
    const std::size_t end = std::min(run.out.find('\n', at), run.out.size());
    const std::string line = run.out.substr(at, end - at);
    at = end + 1;
    if (line == "Options:") list = &usage_options;
    if (line == "Exit status:") list = &usage_statuses;
    if (line.empty()) list = nullptr;
    if (list == nullptr || line.size() < 3 || line.compare(0, 2, "  ") != 0) continue;
    if (list == &usage_options && line[2] == '-') {
      usage_options.merge(OptionNames(line.substr(0, line.find("  ", 2))));
    }
    if (list == &usage_statuses && line[2] != ' ') {
      usage_statuses.insert(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  EXPECT_EQ(usage_options, manual_options);
  EXPECT_EQ(usage_statuses, manual_statuses);
  EXPECT_FALSE(manual_options.empty());
  EXPECT_EQ(manual_statuses, (std::set<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(MakeEventsTest, TheOutputIsNamedInAnyOfFourWays) {
  const std::string target = directory_ + "/events.ra";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-o", target}, std::vector<std::string>{"-o" + target},
        std::vector<std::string>{"--output", target},
        std::vector<std::string>{"--output=" + target}}) {
    SCOPED_TRACE(arguments.front());
    ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
    const ToolRun run = Run(arguments, kNewSchedule);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadWholeFile(target), kNewRecords);
  }
}

// Everything the tool keeps of a file, and its inode: a file left as it
// was is the same file, not a copy of it.
struct FileState {
  std::string bytes;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  ino_t inode = 0;
  std::map<std::string, std::string> attributes;  // every one the test may see
  bool operator==(const FileState&) const = default;
};

void PrintTo(const FileState& state, std::ostream* out) {
  *out << state.bytes.size() << " bytes, mode " << std::oct << state.mode << std::dec << ", "
       << state.owner << ":" << state.group << ", inode " << state.inode << ", attributes";
  for (const auto& [name, value] : state.attributes) *out << " " << name << "=" << value.size();
}

FileState StateOf(const std::string& path) {
  FileState state;
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return state;
  state.bytes = ReadWholeFile(path);
  state.mode = status.st_mode;
  state.owner = status.st_uid;
  state.group = status.st_gid;
  state.inode = status.st_ino;
  std::string names(65536, '\0');
  const ssize_t listed = llistxattr(path.c_str(), names.data(), names.size());
  names.resize(listed > 0 ? static_cast<std::size_t>(listed) : 0);
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    std::string value(65536, '\0');
    const ssize_t got = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    state.attributes[name] = value;
  }
  return state;
}

// What `state` keeps when the tool replaces the file: all but the bytes
// and the inode.
FileState Kept(FileState state) {
  state.bytes.clear();
  state.inode = 0;
  return state;
}

// Runs a command of the acl or attr packages, which set up and show a
// file's ACL and attributes; its standard output, and "exit N" after it.
// `command` is words separated by single blanks, run with `path` as its
// last argument, from the system's bin and sbin folders, on this
// machine's CPU.
std::string Command(const std::string& command, const std::string& path) {
  quorvel_test::ChildOptions options;
  for (std::size_t at = 0; at <= command.size();) {
    const std::size_t end = std::min(command.find(' ', at), command.size());
    options.arguments.push_back(command.substr(at, end - at));
    at = end + 1;
  }
  for (const char* folder : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"}) {
    options.program = folder + options.arguments.front();
    if (access(options.program.c_str(), X_OK) == 0) break;
  }
  options.arguments.erase(options.arguments.begin());
  options.arguments.push_back(path);
  options.on_this_cpu = true;
  options.environment = {"PATH=/usr/bin:/usr/sbin:/bin:/sbin"};
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return "no pipe";
  options.stdout_fd = ends[1];
  options.stderr_fd = ends[1];
  const pid_t pid = quorvel_test::StartChild(options);
  close(ends[1]);
  const std::string shown = quorvel_test::ReadFromDescriptor(ends[0], {}).bytes;
  close(ends[0]);
  if (pid == -1) return "cannot start " + command;
  const quorvel_test::ChildResult result =
      quorvel_test::WaitForChild(pid, std::chrono::milliseconds(kWaitMilliseconds));
  if (result.timed_out) return "did not end: " + command;
  return shown + "exit " + std::to_string(result.exited ? result.exit_status : -1);
}

// Makes the directories `plain` and `inheriting`, whose default ACL gives
// each file made in it an ACL.
bool MakeAclDirectories(const std::string& plain, const std::string& inheriting) {
  return mkdir(plain.c_str(), 0755) == 0 && mkdir(inheriting.c_str(), 0755) == 0 &&
         Command("setfacl -d -m u:nobody:rwx", inheriting) == "exit 0";
}

// -o gives the new file the old one's ACL and extended attributes, in
// every namespace the user may set, and no others: not the default ACL of
// the directory for a file that had no ACL. Without that, the group bits
// of an ACL's file (its mask) became the group's own, and the ACL's users
// lost their access.
TEST_F(MakeEventsTest, OutputOptionKeepsTheAclAndTheExtendedAttributes) {
  const bool root = geteuid() == 0;
  const std::string plain = directory_ + "/plain";
  const std::string inheriting = directory_ + "/inheriting";
  ASSERT_TRUE(MakeAclDirectories(plain, inheriting));
  struct Case {
    const char* name;
    std::string target;
    std::vector<std::string> setup;  // commands, the file's name after each
    bool needs_root;
  };
  const Case cases[] = {
      {"a user's ACL entry", plain + "/events.ra", {"setfacl -m u:nobody:rw"}, false},
      {"group entries and a narrow mask",
       plain + "/events.ra",
       {"setfacl -m g:nogroup:r,g:root:rw,m::r"},
       false},
      {"user attributes",
       plain + "/events.ra",
       {"setfattr -n user.origin -v host-1", "setfattr -n user.empty"},
       false},
      {"an ACL and attributes together",
       plain + "/events.ra",
       {"setfacl -m u:nobody:r", "setfattr -n user.origin -v host-1"},
       false},
      {"trusted attributes, which root may set",
       plain + "/events.ra",
       {"setfattr -n trusted.origin -v host-1"},
       true},
      {"no ACL where the directory's default gives new files one",
       inheriting + "/events.ra",
       {"setfacl -b"},
       false},
      {"its own ACL where the directory's default gives another",
       inheriting + "/events.ra",
       {"setfacl -b", "setfacl -m u:nobody:r"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && !root) continue;
    ASSERT_TRUE(WriteWholeFile(c.target, kOldRecords));
    ASSERT_EQ(chmod(c.target.c_str(), 0644), 0);
    for (const std::string& command : c.setup) {
      ASSERT_EQ(Command(command, c.target), "exit 0") << command;
    }
    const FileState before = StateOf(c.target);
    const std::string acl_before = Command("getfacl -cp", c.target);
    const ToolRun run = Run({"-o", c.target}, kNewSchedule);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const FileState after = StateOf(c.target);
    EXPECT_EQ(after.bytes, kNewRecords);
    EXPECT_NE(after.inode, before.inode);
    EXPECT_EQ(Kept(after), Kept(before));
    EXPECT_EQ(Command("getfacl -cp", c.target), acl_before);
  }
}

// On a file system that keeps ACLs, the example from the manual: the
// user nobody keeps the access the ACL gave, and the group gains none.
TEST_F(MakeEventsTest, AnAclEntryKeepsItsAccessAndTheGroupGainsNone) {
  const std::string target = directory_ + "/events.ra";
  ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
  ASSERT_EQ(chmod(target.c_str(), 0644), 0);
  ASSERT_EQ(Command("setfacl -m u:nobody:rw", target), "exit 0");
  const ToolRun run = Run({"-o", target}, kNewSchedule);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Command("getfacl -cpE", target),
            "user::rw-\nuser:nobody:rw-\ngroup::r--\nmask::rw-\nother::r--\n\nexit 0");
}

// The schedule's own text is never replaced by its records, whatever the
// name that reaches it: the file named, standard input, another link.
TEST_F(MakeEventsTest, TheScheduleItselfIsNeverReplaced) {
  const std::string schedule = directory_ + "/schedule.txt";
  const std::string other_name = directory_ + "/link.txt";
  const std::string input = directory_ + "/in";
  struct Case {
    std::vector<std::string> arguments;
    std::string target;
  };
  const Case cases[] = {
      {{"-o", schedule, schedule}, schedule},
      {{"-o", input}, input},  // standard input is the file "in"
      {{"-o", other_name, schedule}, other_name},
      {{"--allow-empty", "-o", schedule, schedule}, schedule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[c.arguments.size() - 1]);
    ASSERT_TRUE(WriteWholeFile(schedule, kNewSchedule));
    unlink(other_name.c_str());
    ASSERT_EQ(link(schedule.c_str(), other_name.c_str()), 0);
    const FileState before = StateOf(c.target);
    const ToolRun run = Run(c.arguments, kNewSchedule);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, kName + "\"" + c.target +
                           "\" is the schedule itself: -o names the event file to replace, "
                           "never the text: nothing written\n");
    EXPECT_EQ(StateOf(c.target), before);
  }
}

// A schedule of no events empties a file that holds records only when
// asked to: a forgotten name, an all-comment file or a job without
// standard input would otherwise blank a live schedule.
TEST_F(MakeEventsTest, AScheduleOfNoEventsEmptiesAFileOnlyWhenAskedTo) {
  const std::string target = directory_ + "/events.ra";
  const std::string refused = kName + "the schedule has no events, and \"" + target +
                              "\" is not empty: nothing written (give --allow-empty to "
                              "empty it)\n";
  const std::string warned = kName +
                             "the schedule has no events: the event file is empty, and quorvel "
                             "lists it as the heading, the rule and \"Runtime error 100\"\n";
  struct Case {
    const char* name;
    const char* old_bytes;  // nullptr: no file
    std::vector<std::string> options;
    int status;
    std::string err;
    std::string file_after;
  };
  const Case cases[] = {
      {"records, not asked", "records", {}, 2, refused, "records"},
      {"five bytes, not one whole record", "12345", {}, 2, refused, "12345"},
      {"records, asked", "records", {"--allow-empty"}, 0, warned, ""},
      {"an empty file", "", {}, 0, warned, ""},
      {"no file", nullptr, {}, 0, warned, ""},
  };
  for (const std::string schedule : {"", "# all comments\n\n"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (": \"" + schedule + "\""));
      unlink(target.c_str());
      if (c.old_bytes != nullptr) {
        ASSERT_TRUE(WriteWholeFile(target, c.old_bytes));
      }
      std::vector<std::string> arguments = c.options;
      arguments.insert(arguments.end(), {"-o", target});
      const ToolRun run = Run(arguments, schedule);
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(ReadWholeFile(target), c.file_after);
      EXPECT_EQ(access(target.c_str(), F_OK) == 0, c.status == 0 || c.old_bytes != nullptr);
    }
  }
}

// A file of more names than one is refused: the named path would get a
// new file and the others would keep the old schedule.
TEST_F(MakeEventsTest, AFileWithOtherNamesIsLeftAsItWas) {
  const std::string target = directory_ + "/events.ra";
  const std::string other = directory_ + "/other.ra";
  ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
  ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
  const FileState before = StateOf(target);
  const ToolRun run = Run({"-o", target}, kNewSchedule);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kName + "\"" + target +
                         "\": it has 2 names (hard links), which a new file would part: the "
                         "other names would keep the old records: nothing written\n");
  EXPECT_EQ(StateOf(target), before);
  EXPECT_EQ(StateOf(other), before);
  EXPECT_EQ(Entries(directory_),
            (std::vector<std::string>{"err", "events.ra", "in", "other.ra", "out"}));
}

// The longest name the file system takes, new and replaced: the new
// file's temporary name is no longer than it.
TEST_F(MakeEventsTest, ANameAsLongAsTheFileSystemTakesIsWritten) {
  const long longest = pathconf(directory_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 20);
  const std::string name(static_cast<std::size_t>(longest), 'e');
  const std::string target = directory_ + "/" + name;
  for (const char* pass : {"a new file", "a file replaced"}) {
    SCOPED_TRACE(pass);
    const ToolRun run = Run({"-o", target}, kNewSchedule);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(target), kNewRecords);
    std::vector<std::string> expected = {"err", "in", "out", name};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(directory_), expected);
  }
}

// A schedule that cannot be read (here a directory, whose read fails) is
// a failure, never an empty schedule that would blank the file.
TEST_F(MakeEventsTest, AScheduleThatCannotBeReadLeavesTheFileAsItWas) {
  const std::string target = directory_ + "/live.ra";
  const std::string folder = directory_ + "/adir";
  ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const FileState before = StateOf(target);
  const std::string unreadable = kName + "reading \"" + folder + "\": Is a directory\n";
  for (const bool allow_empty : {false, true}) {
    SCOPED_TRACE(allow_empty ? "--allow-empty" : "as it is");
    std::vector<std::string> arguments = {"-o", target, folder};
    if (allow_empty) arguments.insert(arguments.begin(), "--allow-empty");
    const ToolRun run = Run(arguments, "");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, unreadable);
    EXPECT_EQ(StateOf(target), before);
  }
}

// The refusal of a terminal is for records on standard output: with -o,
// standard output is never written, and a terminal there is as good as
// anything.
// With -o the records stream to the new file while the schedule is read:
// a signal that ends the run then takes the new file with it, and leaves
// the old one as it was. One that the run was started with ignored stays
// ignored.
TEST_F(MakeEventsTest, ASignalThatEndsTheRunLeavesNoNewFile) {
  const std::string directory = directory_ + "/signalled";
  ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  const std::string target = directory + "/events.ra";
  // More than a block of records, so that some are on their way to disk.
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += kNewSchedule;
  struct Case {
    int signal;
    bool ignored;
  };
  const Case cases[] = {
      {SIGINT, false}, {SIGHUP, false}, {SIGTERM, false}, {SIGINT, true}, {SIGHUP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? ", ignored" : ""));
    ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
    int schedule[2];
    ASSERT_EQ(pipe2(schedule, O_CLOEXEC), 0);
    quorvel_test::ChildOptions options;
    options.program = Tool();
    options.arguments = {"-o", target};
    options.environment = {"PATH=/usr/bin:/bin"};
    options.stdin_fd = schedule[0];
    if (c.ignored) options.ignored_signals = {c.signal};
    const pid_t pid = quorvel_test::StartChild(options);
    close(schedule[0]);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(write(schedule[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    // The run waits for the rest of its schedule, its new file made.
    EXPECT_TRUE(quorvel_test::WaitUntil([&] { return Entries(directory).size() == 2; }));
    EXPECT_TRUE(quorvel_test::WaitUntilSleeping(pid));
    ASSERT_EQ(kill(pid, c.signal), 0);
    if (c.ignored) {
      // It goes on to the end of its schedule, and replaces the file.
      close(schedule[1]);
      const quorvel_test::ChildResult result = quorvel_test::WaitForChild(pid);
      EXPECT_TRUE(result.exited);
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_EQ(ReadWholeFile(target).size(), 5000 * kEventRecordSize);
    } else {
      const quorvel_test::ChildResult result = quorvel_test::WaitForChild(pid);
      close(schedule[1]);
      EXPECT_FALSE(result.exited);
      EXPECT_EQ(result.signal, c.signal);
      EXPECT_EQ(ReadWholeFile(target), kOldRecords);
    }
    EXPECT_EQ(Entries(directory), std::vector<std::string>{"events.ra"});
  }
}

TEST_F(MakeEventsTest, WithTheOutputOptionATerminalOnStandardOutputIsNoObstacle) {
  const std::string target = directory_ + "/events.ra";
  quorvel_test::Pty terminal = quorvel_test::OpenRawPty();
  ASSERT_NE(terminal.slave, -1);
  const ToolRun run = Run({"-o", target}, kNewSchedule, terminal.slave);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadWholeFile(target), kNewRecords);
  EXPECT_EQ(TerminalShows(terminal, 1, 200), "");
  quorvel_test::ClosePty(terminal);
}

// A pipe whose reader has gone away is a failed write, said so, with
// status 1: SIGPIPE, at its default action as a shell leaves it, does not
// end the run without a word.
TEST_F(MakeEventsTest, APipeWithoutAReaderIsAFailedWrite) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);
  const ToolRun run = Run({}, kNewSchedule, ends[1]);
  close(ends[1]);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kName + "writing standard output: Broken pipe\n");
}

// A user who may write the file but does not own it cannot give a new
// file its owner, and so cannot replace it: the tool says so and leaves
// the file as it was (a shell's > would write into it, and lose it to a
// mistake).
TEST_F(MakeEventsTest, ANonOwnerWithWriteAccessIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run the tool as another user";
  const std::string target = directory_ + "/events.ra";
  ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  const std::string tool = ToolForEveryone(directory_);
  ASSERT_NE(tool, "");
  ASSERT_EQ(chmod(directory_.c_str(), 0777), 0);
  const FileState before = StateOf(target);
  const ToolRun run = ReplaceAsNobody(directory_, tool, target);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kName + "\"" + target +
                         "\": cannot give the new file the owner and group of the old: "
                         "Operation not permitted: nothing written\n");
  EXPECT_EQ(StateOf(target), before);
  EXPECT_EQ(Entries(directory_),
            (std::vector<std::string>{"err", "events.ra", "in", "quorvel-make-events"}));
}

// A message of the tool's about `file`, quoted, with `rest` after it.
std::string AboutFile(const std::string& file, std::string_view rest) {
  return kName + "\"" + file + "\"" + std::string(rest);
}

// Holds the trace of a clean replace to the calls a sound one must make,
// whatever else it makes: the new file made exclusively in the directory
// opened once, every step on a name taken relative to that directory, the
// new file's sync before the rename, and the directory's after it.
void ExpectTheCallsOfASoundReplace(const std::vector<quorvel_test::TracedCall>& calls,
                                   int directory_fd) {
  using fault_injection::Call;
  EXPECT_GE(directory_fd, 0) << "the directory is not opened by its name";
  int new_fd = -1;
  std::size_t new_file_synced = 0;
  std::size_t renamed = 0;
  std::size_t directory_synced = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const quorvel_test::TracedCall& call = calls[i];
    const bool relative =
        call.call == fault_injection::kOpenat || call.call == fault_injection::kFstatat ||
        call.call == fault_injection::kRenameat || call.call == fault_injection::kUnlinkat;
    if (relative) {
      EXPECT_EQ(call.fd, directory_fd) << fault_injection::kCallNames[call.call];
    }
    EXPECT_NE(call.call, fault_injection::kRename) << "a rename by path";
    if (call.call == fault_injection::kOpenat && call.path.rfind(".quorvel-", 0) == 0) {
      new_fd = static_cast<int>(call.result);
    }
    if (call.call == fault_injection::kFsync && call.fd == new_fd && new_fd >= 0 && renamed == 0) {
      new_file_synced = i + 1;
    }
    if (call.call == fault_injection::kRenameat && call.result == 0) renamed = i + 1;
    if (call.call == fault_injection::kFsync && call.fd == directory_fd && renamed != 0) {
      directory_synced = i + 1;
    }
  }
  EXPECT_GE(new_fd, 0) << "no new file made in the directory";
  EXPECT_NE(new_file_synced, 0u) << "the new file is not synced before the rename";
  EXPECT_NE(renamed, 0u) << "no rename in the directory";
  EXPECT_NE(directory_synced, 0u) << "the directory is not synced after the rename";
}

// Each call with which -o makes, fills, syncs and renames the new file,
// and copies the owner, the ACL and the attributes to it, failed in turn:
// each ends the run with status 1 and leaves the old file as it was and
// nothing else, except the sync of the directory, which comes after the
// rename and says that the file was replaced.
TEST_F(MakeEventsTest, EachFailedCallOfTheReplacementLeavesTheFileAsItWas) {
  using fault_injection::Call;
  const bool root = geteuid() == 0;
  const std::string plain = directory_ + "/plain";
  const std::string inheriting = directory_ + "/inheriting";
  ASSERT_TRUE(MakeAclDirectories(plain, inheriting));
  struct Setup {
    const char* name;
    std::string directory;
    std::vector<std::string> commands;
  };
  // One file whose ACL and attributes are set on the new one, and one
  // whose new file loses the ACL it took from its directory.
  const Setup setups[] = {
      {"an ACL and attributes",
       plain,
       {"setfacl -m u:nobody:rw", "setfattr -n user.origin -v host-1",
        "setfattr -n user.second -v 2"}},
      {"no ACL in a directory with a default one", inheriting, {"setfacl -b"}},
  };
  // open and fstat too: the directory is opened once for every step, the
  // schedule and both files are looked at; the old file is opened in the
  // directory for what it has.
  const Call replacement_calls[] = {
      fault_injection::kOpen,      fault_injection::kOpenat,    fault_injection::kFstat,
      fault_injection::kFstatat,   fault_injection::kFsync,     fault_injection::kRenameat,
      fault_injection::kFchown,    fault_injection::kFchmod,    fault_injection::kFlistxattr,
      fault_injection::kFgetxattr, fault_injection::kFsetxattr, fault_injection::kFremovexattr};
  std::set<Call> seen;
  for (const Setup& setup : setups) {
    SCOPED_TRACE(setup.name);
    const std::string target = setup.directory + "/events.ra";
    const auto make_target = [&] {
      unlink(target.c_str());
      if (!WriteWholeFile(target, kOldRecords) || chmod(target.c_str(), 0640) != 0) return false;
      // Another owner, so that root's run gives it back with fchown.
      if (root && chown(target.c_str(), 65534, 65534) != 0) return false;
      for (const std::string& command : setup.commands) {
        if (Command(command, target) != "exit 0") return false;
      }
      return true;
    };
    ASSERT_TRUE(make_target());
    const FileState before = StateOf(target);

    const std::string trace_path = directory_ + "/trace";
    quorvel_test::ChildOptions clean;
    clean.arguments = {"-o", target};
    clean = quorvel_test::Injected(clean, {quorvel_test::TraceSetting(trace_path)});
    ToolRun run = RunLimited(directory_, clean, kNewSchedule);
    ASSERT_TRUE(run.exited);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Kept(StateOf(target)), Kept(before));
    const std::vector<quorvel_test::TracedCall> calls =
        quorvel_test::ParseTrace(ReadWholeFile(trace_path));
    unlink(trace_path.c_str());
    // The descriptor of the directory, opened once for every step.
    int directory_fd = -2;
    for (const quorvel_test::TracedCall& call : calls) {
      if (call.call == fault_injection::kOpen && call.path == setup.directory + "/") {
        directory_fd = static_cast<int>(call.result);
      }
    }
    ExpectTheCallsOfASoundReplace(calls, directory_fd);

    for (const Call call : replacement_calls) {
      long nth = 0;
      for (const quorvel_test::TracedCall& traced : calls) {
        if (traced.call != call) continue;
        ++nth;
        seen.insert(call);
        SCOPED_TRACE(std::string(fault_injection::kCallNames[call]) + " " + std::to_string(nth) +
                     " (" + traced.path + ")");
        ASSERT_TRUE(make_target());
        const FileState old = StateOf(target);
        quorvel_test::ChildOptions options;
        options.arguments = {"-o", target};
        options = quorvel_test::Injected(options, {quorvel_test::FaultSetting(call, nth, EIO)});
        run = RunLimited(directory_, options, kNewSchedule);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Entries(setup.directory), std::vector<std::string>{"events.ra"});
        const bool after_rename = call == fault_injection::kFsync && traced.fd == directory_fd;
        if (after_rename) {
          EXPECT_EQ(run.err, AboutFile(target,
                                       " was replaced, but cannot sync its directory to disk: "
                                       "Input/output error: a crash now may lose the change\n"));
          EXPECT_EQ(StateOf(target).bytes, kNewRecords);
          EXPECT_EQ(Kept(StateOf(target)), Kept(old));
        } else if (call == fault_injection::kFstat && traced.fd == 0) {
          // The schedule, on standard input, looked at for its identity.
          EXPECT_EQ(run.err, kName + "cannot look at the schedule: Input/output error\n");
          EXPECT_EQ(StateOf(target), old);
        } else {
          const std::string start = AboutFile(target, ": ");
          EXPECT_EQ(run.err.substr(0, start.size()), start);
          EXPECT_NE(run.err.find(": Input/output error: nothing written\n"), std::string::npos)
              << run.err;
          // The calls that one step of the replace alone makes say it.
          const std::map<Call, std::string> words = {
              {fault_injection::kRenameat, "cannot rename the new file over it"},
              {fault_injection::kFchmod, "cannot set the new file's permissions"},
              {fault_injection::kFchown, "cannot give the new file the owner and group of the old"},
              {fault_injection::kFsync, "cannot write the new file to disk"}};
          if (const auto said = words.find(call); said != words.end()) {
            EXPECT_EQ(run.err, start + said->second + ": Input/output error: nothing written\n");
          }
          EXPECT_EQ(StateOf(target), old);
        }
      }
    }
  }
  // Every kind of call was met, and so failed (fchown only where root can
  // give a file another owner).
  for (const Call call : replacement_calls) {
    if (call == fault_injection::kFchown && !root) continue;
    EXPECT_EQ(seen.count(call), 1u) << "no " << fault_injection::kCallNames[call] << " call";
  }
}

// The limits on what a wrong schedule says: a handful of wrong lines one
// by one, then their count; and messages that name what is wrong where a
// plain "expected" would not.
TEST_F(MakeEventsTest, ManyWrongLinesGiveAHandfulOfMessagesAndACount) {
  std::string schedule;
  for (int i = 0; i < 25000; ++i) schedule += "1 a 300 0 0 b\n";
  const ToolRun run = Run({}, schedule);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 2);
  std::string err;
  for (int line = 1; line <= 5; ++line) {
    err += kName + "(standard input):" + std::to_string(line) +
           ": level: \"300\": expected a number from 0 to 255 (decimal, or hexadecimal after 0x)\n";
  }
  err += kName + "24995 more wrong lines, not shown one by one\n" + kName + "nothing written\n";
  EXPECT_EQ(run.err, err);
  EXPECT_EQ(run.out, "");
  // A handful exactly: each is shown, and there is no rest to count.
  const ToolRun five = Run({}, schedule.substr(0, std::size_t{5} * 14));
  EXPECT_EQ(five.status, 2);
  EXPECT_EQ(five.err, err.substr(0, err.find(kName + "24995")) + kName + "nothing written\n");
}

// The longest line a schedule may hold is 65536 bytes, its line end not
// counted: one byte more ends the reading.
TEST_F(MakeEventsTest, ALineOfTheLongestLengthIsTaken) {
  const std::string longest = "1 a 0 0 0 b" + std::string(65536 - 11, ' ');
  const ToolRun taken = Run({}, longest + "\n");
  EXPECT_EQ(taken.status, 0) << taken.err;
  EXPECT_EQ(taken.out, EncodeEventRecord({1, "a", 0, 0, 0, "b"}));
  const ToolRun refused = Run({}, longest + " \n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            kName +
                "(standard input):1: longer than 65536 bytes: the schedule is read no further\n" +
                kName + "nothing written\n");
  // The line's end is not counted: a CR LF after the longest line is
  // taken, as an LF is, wherever the blocks of the reading part it; a CR
  // that ends no line counts.
  for (const std::size_t before : {0, 1, 100, 65536 * 2 - 65537}) {
    SCOPED_TRACE(before);
    const std::string lines = std::string(before, '\n');
    std::string schedule = lines;
    schedule += longest;
    schedule += "\r\n";
    schedule += lines;
    const ToolRun crlf = Run({}, schedule);
    EXPECT_EQ(crlf.status, 0) << crlf.err;
    EXPECT_EQ(crlf.out, EncodeEventRecord({1, "a", 0, 0, 0, "b"}));
    const ToolRun inner = Run({}, std::string(lines).append(longest).append("\r \n"));
    EXPECT_EQ(inner.status, 2);
  }
}

TEST_F(MakeEventsTest, TextsOfOtherEncodingsAndHighBytesAreNamed) {
  const std::string number =
      ": expected a number from 0 to 255 (decimal, or hexadecimal after 0x)\n";
  const std::string utf16 = kName +
                            "the schedule is UTF-16 text (it begins with a byte-order mark): save "
                            "it as ASCII or UTF-8\n";
  const std::string utf32 = kName +
                            "the schedule is UTF-32 text (it begins with a byte-order mark): save "
                            "it as ASCII or UTF-8\n";
  struct Case {
    const char* name;
    std::string schedule;
    std::string err;
  };
  const Case cases[] = {
      {"UTF-16, little-endian",
       "\xFF\xFE"
       "1\0 \0a\0"s,
       utf16},
      {"UTF-16, big-endian",
       "\xFE\xFF"
       "\0"
       "1\0 \0a"s,
       utf16},
      {"UTF-16 after a UTF-8 mark",
       "\xEF\xBB\xBF\xFE\xFF"
       "\0"
       "1"s,
       utf16},
      {"UTF-32, little-endian",
       "\xFF\xFE\0\0"
       "1\0\0\0"s,
       utf32},
      {"UTF-32, big-endian",
       "\0\0\xFE\xFF"
       "\0\0\0"
       "1"s,
       utf32},
      // A byte 0x80 in each kind of field is shown as \x80, never raw.
      {"in the status", "\x80 a 1 1 1 b\n",
       kName + "(standard input):1: status: \"\\x80\"" + number},
      {"in the level", "1 a 1\x80 1 1 b\n",
       kName + "(standard input):1: level: \"1\\x80\"" + number},
      {"in the days", "1 a 1 \x80 1 b\n", kName + "(standard input):1: days: \"\\x80\"" + number},
      {"in the forced flag", "1 a 1 1 0x\x80 b\n",
       kName + "(standard input):1: forced: \"0x\\x80\"" + number},
      {"in the start time", "1 \x80xxxxx 1 1 1 b\n",
       kName + "(standard input):1: start time: \"\\x80xxxxx\" has 6 bytes: expected at most 5\n"},
      {"in the last run",
       "1 a 1 1 1 \x80\xC2\x9B"
       "2Jxxxxx\n",
       kName + "(standard input):1: last run: \"\\x80\\xC2\\x9B"
               "2Jxxxxx\" has 10 bytes: expected at most 8\n"},
      {"after the last run",
       "1 a 1 1 1 b \x9B"
       "2J\n",
       kName + "(standard input):1: after the last run: \"\\x9B"
               "2J\": expected the end of the line or a comment (#)\n"},
      {"a quoted number", "\"1\" a 1 1 1 b\n",
       kName + "(standard input):1: status: \"1\": a number is written without quotation marks\n"},
      {"lines that end in CR alone", "1 a 1 1 1 b\r2 c 2 2 2 d\r",
       kName + "(standard input):1: after the last run: \"2\": expected the end of the line or a "
               "comment (#) "
               "(after "
               "a carriage return (CR) inside the line: lines end in LF or CR LF, never in a CR "
               "alone)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Run({}, c.schedule);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err + kName + "nothing written\n");
    EXPECT_EQ(run.out, "");
  }
}

// A file name is shown as a field is, whatever bytes it holds.
TEST_F(MakeEventsTest, FileNamesShowNoByteATerminalActsOn) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"a\xC2\x9B"
                                                                             "2J"},
                                                    std::vector<std::string>{"--dump",
                                                                             "a\xC2\x9B"
                                                                             "2J"}}) {
    SCOPED_TRACE(arguments.size());
    const ToolRun run = Run(arguments, "");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kName +
                           "cannot open \"a\\xC2\\x9B"
                           "2J\": No such file or directory\n");
  }
  const ToolRun run = Run({"\x9B\xFF"}, "");
  EXPECT_EQ(run.err, kName + "cannot open \"\\x9B\\xFF\": No such file or directory\n");
  // What a terminal shows as letters is shown as it is, whole.
  const std::string letters = "\xC3\xA9t\xC3\xA9-" + std::string(200, 'n');
  const ToolRun named = Run({letters}, "");
  EXPECT_EQ(named.err, kName + "cannot open \"" + letters + "\": No such file or directory\n");
}

// Memory runs out: the tool says so and ends 1, never by a signal, and the
// file is as it was. Not under the sanitizers, whose run-time needs more
// memory than the limit leaves, nor under an emulator.
TEST_F(MakeEventsTest, RunningOutOfMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' run-time does not start under a memory limit";
#endif
  if (!quorvel_test::Programs().emulator.empty()) GTEST_SKIP() << "the emulator needs the memory";
  const std::string target = directory_ + "/events.ra";
  std::string schedule;
  for (int i = 0; i < 600000; ++i) schedule += "1 a 0 0 0 b\n";  // 11.4 MB of records
  const std::string in_path = directory_ + "/in";
  ASSERT_TRUE(WriteWholeFile(in_path, schedule));
  // Under a limit of 8 MiB of data: the records held for standard output
  // do not fit, and wait in a holding file in TMPDIR, or, where none can
  // be made, are refused; streamed to the new file of -o, they need no
  // more memory than a few events would.
  const std::string holding_directory = directory_ + "/tmp";
  ASSERT_EQ(mkdir(holding_directory.c_str(), 0700), 0);
  struct Case {
    const char* name;
    std::vector<std::string> output;
    std::string temporary_directory;
    int status;
  };
  const Case cases[] = {
      {"standard output, no holding file", {}, directory_ + "/none", 1},
      {"standard output, a holding file", {}, holding_directory, 0},
      {"-o", {"-o", target}, holding_directory, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
    quorvel_test::ChildOptions options;
    options.arguments = {"--data=8388608", "--", Tool()};
    options.arguments.insert(options.arguments.end(), c.output.begin(), c.output.end());
    const std::string out_path = directory_ + "/out";
    const std::string err_path = directory_ + "/err";
    const int in = open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    options.program = "/usr/bin/prlimit";
    options.environment = {"PATH=/usr/bin:/bin", "TMPDIR=" + c.temporary_directory};
    options.stdin_fd = in;
    options.stdout_fd = out;
    options.stderr_fd = err;
    const quorvel_test::ChildResult result = quorvel_test::RunChild(options);
    close(in);
    close(out);
    close(err);
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exit_status, c.status);
    const std::string said = ReadWholeFile(err_path);
    if (c.status == 0) {
      EXPECT_EQ(said, "");
      const bool to_standard_output = c.output.empty();
      const std::string records = ReadWholeFile(to_standard_output ? out_path : target);
      EXPECT_EQ(records.size(), 600000u * kEventRecordSize);
      EXPECT_EQ(records.substr(records.size() - kEventRecordSize),
                records.substr(0, kEventRecordSize));
      // The holding file went with the run.
      EXPECT_EQ(rmdir(holding_directory.c_str()), 0) << "the holding directory is not empty";
      ASSERT_EQ(mkdir(holding_directory.c_str(), 0700), 0);
      continue;
    }
    const std::string start = kName + "out of memory for the records of ";
    EXPECT_EQ(said.substr(0, start.size()), start) << said;
    const std::string end = " events: nothing written\n";
    EXPECT_GE(said.size(), end.size());
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), end.size())), end) << said;
    // The count is of the events read, the one that found no room among
    // them: one more than the records of a room the held records grew to
    // (64 records first, half as many again each time).
    const std::string count =
        said.size() >= start.size() + end.size()
            ? said.substr(start.size(), said.size() - start.size() - end.size())
            : "";
    std::set<unsigned long long> counts;
    for (std::size_t room = 64 * kEventRecordSize; room < 64u << 20; room += room / 2) {
      counts.insert(room / kEventRecordSize + 1);
    }
    EXPECT_EQ(counts.count(std::strtoull(count.c_str(), nullptr, 10)), 1u) << count;
    EXPECT_EQ(ReadWholeFile(out_path), "");
    EXPECT_EQ(ReadWholeFile(target), kOldRecords);
  }
}

// --dump and back: bytes of whole records come back as they were, a
// partial record at the end is named with its offset and size and ends the
// dump with status 3.
TEST_F(MakeEventsTest, DumpWritesTheTextThatMakesTheSameBytes) {
  const std::string example =
      ReadWholeFile(std::string(QUORVEL_SOURCE_DIR) + "/examples/events.ra");
  ASSERT_EQ(example.size(), 7 * kEventRecordSize);
  const std::string events = directory_ + "/events.ra";
  ASSERT_TRUE(WriteWholeFile(events, example));
  const std::string text =
      "# status, start time, level, days, forced, last run\n"
      "ENA 00:30 10 XXXXXXX 0 21.12.26\n"
      "ENA 02:00 20 -XXXXX- 0 21.12.26\n"
      "DIS 04:15 5 X------ 0 13.12.26\n"
      "ENA 06:00 100 -XXXXX- 1 22.12.26\n"
      "DEL 12:00 255 ------X 0 01.07.26\n"
      "ENA 18:45 7 X-----X 0 19.12.26\n"
      "DIS 23:59 0 ------- 1 \"\"\n";
  // A named file's text ends in the line of its origin; standard input's
  // has none.
  const std::string origin = "# dumped from \"" + directory_ +
                             "/events.ra\" sha256 "
                             "ad04886fa10d35dd461c162ed28dc2eac34dbc927482b40c4dae9fe2019ec9c5\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {{"--dump", events}, ""},   {{events, "--dump"}, ""},       {{"--dump"}, example},
      {{"--dump", "-"}, example}, {{"--dump", "--", events}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ToolRun run = Run(c.arguments, c.input);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.input.empty() ? text + origin : text);
    EXPECT_EQ(run.err, "");
  }
  const ToolRun back = Run({}, text);
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(back.out, example);

  ASSERT_TRUE(WriteWholeFile(events, example.substr(0, 2 * kEventRecordSize + 5)));
  const ToolRun cut = Run({"--dump", events}, "");
  EXPECT_TRUE(cut.exited);
  EXPECT_EQ(cut.status, 3);
  EXPECT_EQ(cut.out, text.substr(0, text.find("DIS 04:15")) + "# dumped from \"" + events +
                         "\" sha256 " + Sha256SumOf(events) + "\n");
  EXPECT_EQ(cut.err, kName + "\"" + events +
                         "\" ends in a partial record: 5 bytes at offset 38, not in the text (a "
                         "record has 19)\n");
  const ToolRun empty = Run({"--dump"}, "");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "# status, start time, level, days, forced, last run\n");
}

TEST_F(MakeEventsTest, DumpReportsWhatFails) {
  const std::string folder = directory_ + "/folder.ra";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ToolRun run = Run({"--dump", folder}, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kName + "reading \"" + folder + "\": Is a directory\n");
  run = Run({"--dump", "-o", "x.ra"}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, kName +
                         "--dump writes to standard output: -o is not for it (see "
                         "quorvel-make-events --help)\n");
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_NE(full, -1);
  run = Run({"--dump"}, kOldRecords, full);
  close(full);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kName + "writing standard output: No space left on device\n");
}

// The property, through the two processes: random files of whole records
// (any bytes, with the ones the text form treats apart often), and random
// files of any length, dumped and written back.
TEST_F(MakeEventsTest, RandomFilesComeBackByteForByte) {
  constexpr int kFiles = 150;
  // A fixed seed, so that a failing file is made again on the next run.
  std::mt19937 random(2026);  // NOLINT(cert-msc32-c,cert-msc51-cpp,bugprone-random-generator-seed)
  const std::string telling = " \"#\\/x\t\r\n\x1B\x7F\x80\x9B\xC2\xC3\xA9\xFF\0"s;
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::uniform_int_distribution<int> records(0, 40);
  const std::string events = directory_ + "/events.ra";
  for (int file = 0; file < 2 * kFiles; ++file) {
    const bool whole = file < kFiles;
    std::size_t size = static_cast<std::size_t>(records(random)) * kEventRecordSize;
    if (!whole) size += static_cast<std::size_t>(any_byte(random)) % kEventRecordSize;
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
      const int kind = any_byte(random) % 4;
      if (kind == 0) byte = static_cast<char>(any_byte(random));
      if (kind == 1) byte = telling[static_cast<std::size_t>(any_byte(random)) % telling.size()];
      if (kind == 2) byte = static_cast<char>(any_byte(random) % 9);  // a length, mostly
    }
    SCOPED_TRACE("file " + std::to_string(file) + " of " + std::to_string(size) + " bytes");
    ASSERT_TRUE(WriteWholeFile(events, bytes));
    const ToolRun dump = Run({"--dump", events}, "");
    const std::size_t rest = size % kEventRecordSize;
    ASSERT_EQ(dump.status, rest == 0 ? 0 : 3) << dump.err;
    if (rest != 0) {
      std::string said = kName;
      for (const std::string& part :
           {"\""s, events, "\" ends in a partial record: "s, std::to_string(rest),
            rest == 1 ? " byte"s : " bytes"s, " at offset "s, std::to_string(size - rest),
            ", not in the text (a record has 19)\n"s}) {
        said += part;
      }
      EXPECT_EQ(dump.err, said);
    }
    const ToolRun back = Run({}, dump.out);
    ASSERT_EQ(back.status, 0) << back.err;
    ASSERT_EQ(back.out, bytes.substr(0, size - rest));
  }
}

// What a write or a change of owner clears, the replace gives after them:
// the set-user-ID and set-group-ID bits of a file replaced by its own
// owner, the sticky bit, a file capability. Each was lost, and the run
// ended 0, while the mode and the attributes were given before the bytes.
TEST_F(MakeEventsTest, TheRightsAWriteClearsAreGivenAfterTheBytes) {
  if (geteuid() != 0) GTEST_SKIP() << "root makes the files of another user and capabilities";
  uid_t nobody = 0;
  gid_t nogroup = 0;
  ASSERT_TRUE(quorvel_test::LookUpNobody(nobody, nogroup));
  const std::string tool = ToolForEveryone(directory_);
  ASSERT_NE(tool, "");
  ASSERT_EQ(chmod(directory_.c_str(), 0755), 0);
  struct Case {
    const char* name;
    mode_t mode;
    bool by_nobody;     // run by the file's owner, nobody; else by root
    const char* setup;  // a command given the file's name, or nullptr
    const char* look;   // a command whose output must be the same after
  };
  const Case cases[] = {
      {"set-user-ID and set-group-ID, replaced by their owner", 06755, true, nullptr, nullptr},
      {"the sticky bit", 01644, true, nullptr, nullptr},
      {"set-user-ID, replaced by root", 04750, false, nullptr, nullptr},
      {"a file capability", 0755, false, "setcap cap_net_raw+ep", "getcap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string home = directory_ + "/home";
    const std::string target = home + "/events.ra";
    unlink(target.c_str());
    rmdir(home.c_str());
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), nobody, nogroup), 0);
    ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
    ASSERT_EQ(chown(target.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    if (c.setup != nullptr) {
      ASSERT_EQ(Command(c.setup, target), "exit 0");
    }
    const std::string looked = c.look != nullptr ? Command(c.look, target) : "";
    const FileState before = StateOf(target);
    ASSERT_EQ(before.mode, S_IFREG | c.mode);
    quorvel_test::ChildOptions options;
    options.arguments = {"-o", target};
    options.program = tool;
    options.run_as_nobody = c.by_nobody;
    ASSERT_TRUE(WriteWholeFile(directory_ + "/err", ""));
    ASSERT_EQ(chmod((directory_ + "/err").c_str(), 0666), 0);
    const ToolRun run = RunLimited(directory_, options, kNewSchedule);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const FileState after = StateOf(target);
    EXPECT_EQ(after.bytes, kNewRecords);
    EXPECT_EQ(Kept(after), Kept(before));
    if (c.look != nullptr) {
      EXPECT_EQ(Command(c.look, target), looked);
    }
  }
}

// A new name takes what the system gives any new file in its directory,
// as touch would: under a default ACL, that ACL and not the umask, which
// gave others a read the ACL denies.
TEST_F(MakeEventsTest, ANewFileTakesWhatItsDirectoryGivesAsTouchWould) {
  const std::string folder = directory_ + "/dacl";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(Command("setfacl -d -m u::rw,g::-,o::-,m::rw", folder), "exit 0");
  const std::string touched = folder + "/touched.ra";
  const std::string made = folder + "/new.ra";
  const mode_t mask = umask(022);
  ASSERT_EQ(Command("touch", touched), "exit 0");
  const ToolRun run = Run({"-o", made}, kNewSchedule);
  umask(mask);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(made), kNewRecords);
  EXPECT_EQ(ModeOf(made), ModeOf(touched));
  const std::string acl = Command("getfacl -cp", touched);
  EXPECT_NE(acl.find("other::---"), std::string::npos) << acl;
  EXPECT_EQ(Command("getfacl -cp", made), acl);
}

// A bare name is replaced in the working directory, and that directory
// is the one synced: the sync opened another and failed after the rename.
TEST_F(MakeEventsTest, ABareNameIsReplacedAndSyncedInTheWorkingDirectory) {
  const std::string folder = directory_ + "/work";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(WriteWholeFile(folder + "/events.ra", kOldRecords));
  const std::string trace_path = directory_ + "/trace";
  quorvel_test::ChildOptions options;
  options.arguments = {"-o", "events.ra"};
  options.working_directory = folder;
  options = quorvel_test::Injected(options, {quorvel_test::TraceSetting(trace_path)});
  const ToolRun run = RunLimited(directory_, options, kNewSchedule);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadWholeFile(folder + "/events.ra"), kNewRecords);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"events.ra"});
  const std::vector<quorvel_test::TracedCall> calls =
      quorvel_test::ParseTrace(ReadWholeFile(trace_path));
  int directory_fd = -2;
  for (const quorvel_test::TracedCall& call : calls) {
    if (call.call == fault_injection::kOpen && call.path == ".") {
      directory_fd = static_cast<int>(call.result);
    }
  }
  ExpectTheCallsOfASoundReplace(calls, directory_fd);
}

// Another user's directory on the path, swapped for a symbolic link to a
// directory of root's (renameat2 with RENAME_EXCHANGE) just before each
// call of a run of root's in turn: the new file is made, given its rights
// and renamed in one directory, whichever was met first, and takes what it
// has from the file replaced there. Nothing of the other user's reaches
// root's directory, and no new file is left behind. Steps taken by path
// each time gave a file of nobody's in root's directory, and left new files
// behind after a failed rename.
TEST_F(MakeEventsTest, ADirectorySwappedAtAnyCallCannotMoveTheNewFile) {
  if (geteuid() != 0) GTEST_SKIP() << "root replaces the file of another user here";
  uid_t nobody = 0;
  gid_t nogroup = 0;
  ASSERT_TRUE(quorvel_test::LookUpNobody(nobody, nogroup));
  const std::string theirs = directory_ + "/theirs";    // nobody's directory
  const std::string swapped = directory_ + "/swapped";  // nobody's link, to root's
  const std::string protected_directory = directory_ + "/roots";
  const std::string target = theirs + "/events.ra";
  const auto set_up = [&] {
    for (const std::string& folder : {theirs, swapped, protected_directory}) {
      quorvel_test::RemoveTree(folder);
    }
    return mkdir(protected_directory.c_str(), 0755) == 0 && mkdir(theirs.c_str(), 0755) == 0 &&
           chown(theirs.c_str(), nobody, nogroup) == 0 && WriteWholeFile(target, kOldRecords) &&
           chown(target.c_str(), nobody, nogroup) == 0 && chmod(target.c_str(), 0640) == 0 &&
           symlink("roots", swapped.c_str()) == 0 && lchown(swapped.c_str(), nobody, nogroup) == 0;
  };
  ASSERT_TRUE(set_up());
  const std::string trace_path = directory_ + "/trace";
  quorvel_test::ChildOptions clean;
  clean.arguments = {"-o", target};
  clean = quorvel_test::Injected(clean, {quorvel_test::TraceSetting(trace_path)});
  ToolRun run = RunLimited(directory_, clean, kNewSchedule);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t count = quorvel_test::ParseTrace(ReadWholeFile(trace_path)).size();
  unlink(trace_path.c_str());
  ASSERT_GT(count, 5u);
  for (std::size_t nth = 1; nth <= count + 1; ++nth) {
    SCOPED_TRACE("swapped before call " + std::to_string(nth));
    ASSERT_TRUE(set_up());
    quorvel_test::ChildOptions options;
    options.arguments = {"-o", target};
    options = quorvel_test::Injected(
        options, {quorvel_test::SwapSetting(static_cast<long>(nth), theirs, swapped)});
    run = RunLimited(directory_, options, kNewSchedule);
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(run.status == 0 || run.status == 1) << run.err;
    // Nobody's directory, under whichever name it has now.
    const std::string real = S_ISDIR(ModeOf(theirs)) ? theirs : swapped;
    EXPECT_EQ(Entries(real), std::vector<std::string>{"events.ra"});
    const FileState kept = StateOf(real + "/events.ra");
    EXPECT_TRUE(kept.bytes == kOldRecords || kept.bytes == kNewRecords);
    EXPECT_EQ(kept.owner, nobody);
    EXPECT_EQ(kept.mode, S_IFREG | 0640);
    // Root's directory holds at most a file of root's, made where root's
    // run was sent: never one of nobody's, nor a new file left behind.
    for (const std::string& name : Entries(protected_directory)) {
      EXPECT_EQ(name, "events.ra");
      const std::string path = protected_directory + "/";
      const FileState there = StateOf(path + name);
      EXPECT_EQ(there.owner, 0u) << name;
      EXPECT_EQ(there.mode & 07022, 0u) << name;
    }
  }
}

// The schedule and the output on two file systems, as the first file of
// each, share an inode number: they are two files, and the output is
// written. Told apart by inode alone, they counted as one.
TEST_F(MakeEventsTest, FilesOfOneInodeOnTwoFileSystemsAreTwoFiles) {
  quorvel_test::FullDisk first = quorvel_test::MountFullDisk(directory_ + "/first");
  if (!first.mounted) GTEST_SKIP() << first.why_not;
  quorvel_test::FullDisk second = quorvel_test::MountFullDisk(directory_ + "/second");
  if (!second.mounted) {
    quorvel_test::UnmountFullDisk(&first);
    GTEST_SKIP() << second.why_not;
  }
  const std::string schedule = first.directory + "/schedule.txt";
  // Empty, so that the new file has the page of the disk.
  const std::string target = second.directory + "/events.ra";
  EXPECT_TRUE(WriteWholeFile(schedule, kNewSchedule));
  EXPECT_TRUE(WriteWholeFile(target, ""));
  struct stat a {};
  struct stat b {};
  EXPECT_EQ(stat(schedule.c_str(), &a), 0);
  EXPECT_EQ(stat(target.c_str(), &b), 0);
  if (a.st_ino == b.st_ino) {
    const ToolRun run = Run({"-o", target, schedule}, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadWholeFile(target), kNewRecords);
  } else {
    ADD_FAILURE() << "the first files of two new file systems have inodes " << a.st_ino << " and "
                  << b.st_ino;
  }
  quorvel_test::UnmountFullDisk(&second);
  quorvel_test::UnmountFullDisk(&first);
}

// An empty schedule onto what is never replaced says why first, with
// status 1, and never asks for --allow-empty: that came first, with
// status 2, and the real reason only after the option was given.
TEST_F(MakeEventsTest, AnEmptyScheduleOntoWhatIsNeverReplacedSaysWhyFirst) {
  const std::string file = directory_ + "/file.ra";
  ASSERT_TRUE(WriteWholeFile(file, kOldRecords));
  const std::string link = directory_ + "/link.ra";
  ASSERT_EQ(symlink("file.ra", link.c_str()), 0);
  const std::string folder = directory_ + "/folder.ra";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(WriteWholeFile(folder + "/inside", "x"));
  const std::string fifo = directory_ + "/fifo.ra";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {link, "it is a symbolic link: name the file it points to"},
      {folder, "it is a directory"},
      {folder + "/", "it is a directory"},
      {fifo, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    for (const bool allow_empty : {false, true}) {
      SCOPED_TRACE(c.target + (allow_empty ? ", --allow-empty" : ""));
      std::vector<std::string> arguments = {"-o", c.target};
      if (allow_empty) arguments.insert(arguments.begin(), "--allow-empty");
      const ToolRun run = Run(arguments, "# none\n");
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, kName + "\"" + c.target + "\": " + c.reason + ": nothing written\n");
    }
  }
  EXPECT_EQ(ReadWholeFile(file), kOldRecords);
}

// --version and --help that cannot be written say so, and end 1: a full
// disk or a reader gone away is never a silent success.
TEST_F(MakeEventsTest, VersionAndHelpThatCannotBeWrittenAreReported) {
  for (const char* option : {"--version", "--help"}) {
    SCOPED_TRACE(option);
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_NE(full, -1);
    const ToolRun run = Run({option}, "", full);
    close(full);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kName + "writing standard output: No space left on device\n");
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    const ToolRun broken = Run({option}, "", ends[1]);
    close(ends[1]);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, kName + "writing standard output: Broken pipe\n");
  }
}

// A mode the system will not let the new file keep is a failure, never a
// silent loss: an owner outside the file's group, in a directory whose
// set-group-ID bit gives new files that group, may not set the file's
// set-group-ID bit, which the system then clears.
TEST_F(MakeEventsTest, AModeTheNewFileCannotKeepLeavesTheFileAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "root makes the files of another user";
  uid_t nobody = 0;
  gid_t nogroup = 0;
  ASSERT_TRUE(quorvel_test::LookUpNobody(nobody, nogroup));
  const std::string tool = ToolForEveryone(directory_);
  ASSERT_NE(tool, "");
  ASSERT_EQ(chmod(directory_.c_str(), 0755), 0);
  const std::string home = directory_ + "/home";
  const std::string target = home + "/events.ra";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(chown(home.c_str(), nobody, 0), 0);
  ASSERT_EQ(chmod(home.c_str(), 02775), 0);
  ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
  ASSERT_EQ(chown(target.c_str(), nobody, 0), 0);
  ASSERT_EQ(chmod(target.c_str(), 02755), 0);
  const FileState before = StateOf(target);
  const ToolRun run = ReplaceAsNobody(directory_, tool, target);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, AboutFile(target,
                               ": the system would not let the new file keep the old one's mode "
                               "(its set-user-ID, set-group-ID or sticky bit): nothing written\n"));
  EXPECT_EQ(StateOf(target), before);
  EXPECT_EQ(Entries(home), std::vector<std::string>{"events.ra"});
}

// A directory that its user may write and search but not read is still
// one to replace a file in: only its sync, which needs it open to read,
// fails after the rename, and says so.
TEST_F(MakeEventsTest, ADirectoryThatCannotBeReadHasItsFileReplacedButNotSynced) {
  if (geteuid() != 0) GTEST_SKIP() << "root would read any directory; the run is nobody's";
  uid_t nobody = 0;
  gid_t nogroup = 0;
  ASSERT_TRUE(quorvel_test::LookUpNobody(nobody, nogroup));
  const std::string tool = ToolForEveryone(directory_);
  ASSERT_NE(tool, "");
  ASSERT_EQ(chmod(directory_.c_str(), 0755), 0);
  const std::string home = directory_ + "/home";
  const std::string target = home + "/events.ra";
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  ASSERT_TRUE(WriteWholeFile(target, kOldRecords));
  ASSERT_EQ(chown(target.c_str(), nobody, nogroup), 0);
  ASSERT_EQ(chown(home.c_str(), nobody, nogroup), 0);
  ASSERT_EQ(chmod(home.c_str(), 0300), 0);
  const ToolRun run = ReplaceAsNobody(directory_, tool, target);
  ASSERT_EQ(chmod(home.c_str(), 0700), 0);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, AboutFile(target,
                               " was replaced, but cannot sync its directory to disk: Permission "
                               "denied: a crash now may lose the change\n"));
  EXPECT_EQ(ReadWholeFile(target), kNewRecords);
  EXPECT_EQ(Entries(home), std::vector<std::string>{"events.ra"});
}

// A wrong line is named as editors and compilers name it, NAME:LINE:, so
// that an editor jumps to it: the schedule's name as given, with nothing
// in it that a terminal acts on, or standard input's name.
TEST_F(MakeEventsTest, WrongLinesAreNamedByFileAndLine) {
  const std::string named = directory_ + "/my\x1B" + "schedule.txt";
  ASSERT_TRUE(
      WriteWholeFile(named, "1 a 1 1 1 b\n\n1 a 300 1 1 b\n1 " + std::string(70000, 'x') + "\n"));
  const std::string shown = directory_ + "/my\\x1B" + "schedule.txt";
  const ToolRun run = Run({named}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, kName + shown +
                         ":3: level: \"300\": expected a number from 0 to 255 (decimal, or "
                         "hexadecimal after 0x)\n" +
                         kName + shown +
                         ":4: longer than 65536 bytes: the schedule is read no further\n" + kName +
                         "nothing written\n");
  const ToolRun piped = Run({"-"}, "\n1 a 1 1 1 b c\n");
  EXPECT_EQ(piped.err, kName +
                           "(standard input):2: after the last run: \"c\": expected the end of "
                           "the line or a comment (#)\n" +
                           kName + "nothing written\n");
}

// --check reads a schedule as the writer does and writes nothing: its
// wrong lines are said, and an event file given in its place is named as
// one.
TEST_F(MakeEventsTest, CheckReportsTheWrongLinesAndWritesNothing) {
  const std::string examples = std::string(QUORVEL_SOURCE_DIR) + "/examples";
  const std::string level =
      ": level: \"300\": expected a number from 0 to 255 (decimal, or hexadecimal after 0x)\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"the example schedule", {"--check", examples + "/schedule.txt"}, "", 0, ""},
      {"the listing's words", {"--check"}, "ENA 06:30 1 -MTWTF- 0 21.12.26\n", 0, ""},
      {"no events", {"--check", "-"}, "# none\n", 0, ""},
      {"a wrong line",
       {"--check"},
       "1 06:30 1 1 1 \"\"\n1 a 300 1 1 b\n",
       2,
       kName + "(standard input):2" + level},
      {"an event file", {"--check", examples + "/events.ra"}, "", 2, ""},
      {"with -o",
       {"--check", "-o", directory_ + "/events.ra"},
       "",
       2,
       kName + "--check writes nothing: -o is not for it (see quorvel-make-events --help)\n"},
      {"with --dump",
       {"--dump", "--check"},
       "",
       2,
       kName + "--check reads a schedule's text, which --dump writes: give one of them (see "
               "quorvel-make-events --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Run(c.arguments, c.input);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    if (c.err.empty() && c.status != 0) {
      EXPECT_NE(run.err.find("\"" + examples +
                             "/events.ra\" holds the records of an event file, not a schedule's "
                             "text: --dump writes its text\n"),
                std::string::npos)
          << run.err;
    } else {
      EXPECT_EQ(run.err, c.err);
    }
  }
  EXPECT_EQ(access((directory_ + "/events.ra").c_str(), F_OK), -1);
  // A terminal on standard output is no obstacle: nothing goes there.
  quorvel_test::Pty terminal = quorvel_test::OpenRawPty();
  ASSERT_NE(terminal.slave, -1);
  const ToolRun on_terminal = Run({"--check"}, "1 06:30 1 1 1 \"\"\n", terminal.slave);
  EXPECT_EQ(on_terminal.status, 0);
  EXPECT_EQ(on_terminal.err, "");
  quorvel_test::ClosePty(terminal);
}

// --check warns of the values that the listing cannot show as they are,
// and still ends 0; -o, as scripts run it, says nothing of them.
TEST_F(MakeEventsTest, CheckWarnsOfWhatTheListingCannotShow) {
  struct Case {
    const char* line;
    std::string warning;  // empty: none
  };
  const Case cases[] = {
      {"ENA 06:30 1 -XXXXX- 0 21.12.26", ""},
      {"DIS 00:00 1 ------- 0 \"\"", ""},
      {"DEL 23:59 1 1 0 31.12.99", ""},
      {"3 06:30 1 1 0 \"\"",
       "status: 3: not ENA, DIS or DEL, and the listing shows no status for it"},
      {"255 06:30 1 1 0 \"\"",
       "status: 255: not ENA, DIS or DEL, and the listing shows no status for it"},
      {"ENA 06:30 1 0x80 0 \"\"",
       "days: bit 7 (0x80) is set, which no weekday is and the listing does not show"},
      {"ENA 24:00 1 1 0 \"\"",
       "start time: \"24:00\": not a time of day written HH:MM (00:00 to 23:59)"},
      {"ENA 23:60 1 1 0 \"\"",
       "start time: \"23:60\": not a time of day written HH:MM (00:00 to 23:59)"},
      {"ENA 6:30 1 1 0 \"\"",
       "start time: \"6:30\": not a time of day written HH:MM (00:00 to 23:59)"},
      {"ENA 06.30 1 1 0 \"\"",
       "start time: \"06.30\": not a time of day written HH:MM (00:00 to 23:59)"},
      {"ENA \"\" 1 1 0 \"\"", "start time: \"\": not a time of day written HH:MM (00:00 to 23:59)"},
      {"ENA 06:30 1 1 0 32.12.26",
       "last run: \"32.12.26\": neither empty nor a date written DD.MM.YY"},
      {"ENA 06:30 1 1 0 00.12.26",
       "last run: \"00.12.26\": neither empty nor a date written DD.MM.YY"},
      {"ENA 06:30 1 1 0 01.13.26",
       "last run: \"01.13.26\": neither empty nor a date written DD.MM.YY"},
      {"ENA 06:30 1 1 0 1.1.2027",
       "last run: \"1.1.2027\": neither empty nor a date written DD.MM.YY"},
      {"ENA 06:30 1 1 0 21-12-26",
       "last run: \"21-12-26\": neither empty nor a date written DD.MM.YY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ToolRun check = Run({"--check"}, "# first\n"s + c.line + "\n");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err,
              c.warning.empty() ? "" : kName + "(standard input):2: warning: " + c.warning + "\n");
    const ToolRun write = Run({"-o", directory_ + "/events.ra"}, "# first\n"s + c.line + "\n");
    EXPECT_EQ(write.status, 0);
    EXPECT_EQ(write.err, "");
  }
  // A handful one by one, the rest counted; a wrong line still fails.
  std::string schedule;
  for (int i = 0; i < 4; ++i) schedule += "7 24:99 1 0x80 1 \"\"\n";
  const ToolRun many = Run({"--check"}, schedule);
  EXPECT_EQ(many.status, 0);
  const std::string status =
      "warning: status: 7: not ENA, DIS or DEL, and the listing shows no status for it\n";
  const std::string days =
      "warning: days: bit 7 (0x80) is set, which no weekday is and the listing does not show\n";
  const std::string time =
      "warning: start time: \"24:99\": not a time of day written HH:MM (00:00 to 23:59)\n";
  const std::string line1 = kName + "(standard input):1: ";
  const std::string line2 = kName + "(standard input):2: ";
  EXPECT_EQ(many.err, line1 + status + line1 + days + line1 + time + line2 + status + line2 + days +
                          kName + "7 more warnings, not shown one by one\n");
  const ToolRun wrong = Run({"--check"}, "7 a 1 1 1 b\n1 a 300 1 1 b\n");
  EXPECT_EQ(wrong.status, 2);
}

// The dump's line of origin gives the digest that sha256sum gives of the
// file's bytes, whatever they are.
TEST_F(MakeEventsTest, DumpRecordsTheDigestThatSha256sumGives) {
  std::mt19937 random(33);  // NOLINT(cert-msc32-c,cert-msc51-cpp,bugprone-random-generator-seed)
  std::uniform_int_distribution<int> any_byte(0, 255);
  const std::string events = directory_ + "/events.ra";
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{19}, std::size_t{55}, std::size_t{64}, std::size_t{19} * 3449,
        std::size_t{19} * 3449 + 7, std::size_t{200000}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(any_byte(random));
    ASSERT_TRUE(WriteWholeFile(events, bytes));
    const ToolRun dump = Run({"--dump", events}, "");
    const std::string line =
        "# dumped from \"" + events + "\" sha256 " + Sha256SumOf(events) + "\n";
    ASSERT_GE(dump.out.size(), line.size());
    EXPECT_EQ(dump.out.substr(dump.out.size() - line.size()), line);
  }
}

// -o onto the file that the text was dumped from replaces nothing when the
// file changed since (the host wrote it), and says so with status 4; the
// option that goes ahead anyway does; another file, or a text without the
// line, is replaced as always.
TEST_F(MakeEventsTest, OutputRefusesAFileChangedSinceTheDump) {
  const std::string events = directory_ + "/events.ra";
  const std::string other = directory_ + "/other.ra";
  const std::string before = EncodeEventRecord({1, "06:30", 1, 0x3E, 0, "21.12.26"});
  const std::string by_the_host = EncodeEventRecord({1, "06:30", 1, 0x3E, 0, "02.01.27"});
  ASSERT_TRUE(WriteWholeFile(events, before));
  const ToolRun dump = Run({"--dump", events}, "");
  ASSERT_EQ(dump.status, 0);
  std::string edited = dump.out;
  edited.replace(edited.find("06:30"), 5, "07:00");
  const std::string after = EncodeEventRecord({1, "07:00", 1, 0x3E, 0, "21.12.26"});
  const std::string refusal = kName + "\"" + events +
                              "\" has changed since the schedule was dumped from it (the host "
                              "system may have written it): nothing written; dump it again and "
                              "make the change there, or give --even-if-changed to replace it "
                              "all the same\n";
  // Unchanged: replaced.
  ToolRun run = Run({"-o", events}, edited);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(events), after);
  // Changed behind the text, by a byte of the last run, or by its size.
  for (const std::string& changed : {by_the_host, before + before, ""s}) {
    SCOPED_TRACE(changed.size());
    ASSERT_TRUE(WriteWholeFile(events, changed));
    run = Run({"-o", events}, edited);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, refusal);
    EXPECT_EQ(ReadWholeFile(events), changed);
    // The same file under another name is the same file.
    run = Run({"-o" + directory_ + "/./events.ra"}, edited);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(ReadWholeFile(events), changed);
  }
  run = Run({"--even-if-changed", "-o", events}, edited);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(events), after);
  // Another file; and the text without its line.
  ASSERT_TRUE(WriteWholeFile(events, by_the_host));
  ASSERT_TRUE(WriteWholeFile(other, by_the_host));
  run = Run({"-o", other}, edited);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(other), after);
  run = Run({"-o", events}, edited.substr(0, edited.find("# dumped from")));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(events), after);
  DIR* folder = opendir(directory_.c_str());
  ASSERT_NE(folder, nullptr);
  std::set<std::string> names;
  while (const dirent* entry = readdir(folder)) names.insert(entry->d_name);
  closedir(folder);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "events.ra", "other.ra", "in", "out", "err"}));
}

// --edit, with editors that the tests write: scripts that change the copy
// they are given (its path is their last argument) and note what they
// saw, in the test's directory.
class EditTest : public MakeEventsTest {
 protected:
  void SetUp() override {
    MakeEventsTest::SetUp();
    host_ = directory_ + "/host";
    temporary_ = directory_ + "/tmp";
    ASSERT_EQ(mkdir(host_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(temporary_.c_str(), 0700), 0);
    environment_ = {"RA=" + host_, "TMPDIR=" + temporary_};
  }

  // An editor script named `name`; `body` runs with $copy its file.
  std::string Editor(const std::string& name, const std::string& body) {
    const std::string path = directory_ + "/" + name;
    EXPECT_TRUE(WriteWholeFile(path, "#!/bin/sh\neval \"copy=\\${$#}\"\n" + body + "\n"));
    EXPECT_EQ(chmod(path.c_str(), 0755), 0);
    return path;
  }

  // The names in the temporary directory: empty once every copy is gone.
  std::vector<std::string> Copies() {
    std::vector<std::string> names;
    DIR* folder = opendir(temporary_.c_str());
    if (folder == nullptr) return names;
    while (const dirent* entry = readdir(folder)) {
      if (entry->d_name[0] != '.') names.push_back(temporary_ + "/" + entry->d_name);
    }
    closedir(folder);
    return names;
  }

  std::string host_;
  std::string temporary_;
};

const std::string kTwoEvents = EncodeEventRecord({1, "06:30", 5, 0x3E, 0, "21.12.26"}) +
                               EncodeEventRecord({2, "22:00", 0, 0x41, 1, ""});

// The editor adds, changes and removes events; the file that quorvel
// lists (here found by its letter case) is replaced with their records,
// and the copy, private and named .txt, is gone.
TEST_F(EditTest, AnEditAddsChangesAndRemovesEvents) {
  ASSERT_TRUE(WriteWholeFile(host_ + "/EVENTS.RA", kTwoEvents));
  const std::string seen = directory_ + "/seen";
  environment_.push_back(
      "EDITOR=" +
      Editor("editor.sh", "stat -c '%a %n' \"$copy\" > " + seen +
                              "\n"
                              "sed -i -e 's/^ENA 06:30 5/ENA 07:15 6/' -e '/^DIS/d' \"$copy\"\n"
                              "echo 'DEL 23:00 9 SMTWTFS 1 01.01.27' >> \"$copy\""));
  const ToolRun run = Run({"--edit"}, "");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadWholeFile(host_ + "/EVENTS.RA"),
            EncodeEventRecord({1, "07:15", 6, 0x3E, 0, "21.12.26"}) +
                EncodeEventRecord({0, "23:00", 9, 0x7F, 1, "01.01.27"}));
  EXPECT_EQ(access((host_ + "/events.ra").c_str(), F_OK), -1);
  const std::string noted = ReadWholeFile(seen);
  EXPECT_EQ(noted.substr(0, 4 + temporary_.size() + 1), "600 " + temporary_ + "/") << noted;
  EXPECT_EQ(noted.substr(noted.size() - 5), ".txt\n") << noted;
  EXPECT_EQ(Copies(), std::vector<std::string>{});
}

// The editor's value is split into words as a shell splits it, and VISUAL
// comes before EDITOR.
TEST_F(EditTest, TheEditorsValueCarriesArgumentsAndVisualComesFirst) {
  ASSERT_TRUE(WriteWholeFile(host_ + "/events.ra", kTwoEvents));
  const std::string editor =
      Editor("two words.sh",
             "[ \"$1\" = --wait ] && [ \"$2\" = 'a b' ] && [ $# = 3 ] || exit 9\n"
             "sed -i 's/^ENA 06:30/ENA 06:45/' \"$copy\"");
  environment_.push_back("VISUAL='" + editor + "' --wait \"a b\"");
  environment_.push_back("EDITOR=" + Editor("wrong.sh", "exit 8"));
  const ToolRun run = Run({"--edit"}, "");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(host_ + "/events.ra"),
            EncodeEventRecord({1, "06:45", 5, 0x3E, 0, "21.12.26"}) +
                EncodeEventRecord({2, "22:00", 0, 0x41, 1, ""}));
}

// A text that makes the same records (an editor added a byte-order mark,
// CR LF and a comment) changes nothing: the same inode, the same time of
// change.
TEST_F(EditTest, UnchangedRecordsLeaveTheFileUntouched) {
  const std::string events = host_ + "/events.ra";
  ASSERT_TRUE(WriteWholeFile(events, kTwoEvents));
  struct stat before {};
  ASSERT_EQ(stat(events.c_str(), &before), 0);
  environment_.push_back(
      "EDITOR=" +
      Editor("bom.sh",
             "printf '\\357\\273\\277# mine\\r\\n' > \"$copy.new\"\n"
             "sed 's/$/\\r/' \"$copy\" >> \"$copy.new\" && mv \"$copy.new\" \"$copy\""));
  const ToolRun run = Run({"--edit", events}, "");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, kName + "no change made\n");
  struct stat after {};
  ASSERT_EQ(stat(events.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
  EXPECT_EQ(Copies(), std::vector<std::string>{});
}

// An editor that fails or is killed writes nothing; a changed text is
// kept and its path said, an unchanged one removed.
TEST_F(EditTest, AnEditorThatFailsOrIsKilledWritesNothing) {
  const std::string events = host_ + "/events.ra";
  struct Case {
    const char* name;
    std::string body;
    std::string said;  // after the editor's name
    bool kept;
  };
  const Case cases[] = {
      {"fails after a change", "sed -i 's/06:30/07:30/' \"$copy\"; exit 3",
       " ended with status 3: nothing written\n", true},
      {"fails, unchanged", "exit 3", " ended with status 3: nothing written\n", false},
      {"killed after a change", "sed -i 's/06:30/07:30/' \"$copy\"; kill -KILL $$",
       " was ended by signal 9: nothing written\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteWholeFile(events, kTwoEvents));
    const std::string editor = Editor("failing.sh", c.body);
    environment_ = {"RA=" + host_, "TMPDIR=" + temporary_, "EDITOR=" + editor};
    const ToolRun run = Run({"--edit"}, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadWholeFile(events), kTwoEvents);
    const std::vector<std::string> copies = Copies();
    std::string said = kName + "the editor \"";
    said += editor;
    said += "\"";
    said += c.said;
    if (c.kept) {
      ASSERT_EQ(copies.size(), 1u);
      said += kName + "the edited text is kept in \"" + copies[0] + "\"\n";
      EXPECT_NE(ReadWholeFile(copies[0]).find("07:30"), std::string::npos);
      unlink(copies[0].c_str());
    } else {
      EXPECT_EQ(copies, std::vector<std::string>{});
    }
    EXPECT_EQ(run.err, said);
  }
}

// A wrong line with no terminal: its message names the copy and the line,
// nothing is written, the text is kept, and the status is a wrong
// schedule's.
TEST_F(EditTest, AWrongLineWithNoTerminalKeepsTheText) {
  const std::string events = host_ + "/events.ra";
  ASSERT_TRUE(WriteWholeFile(events, kTwoEvents));
  environment_.push_back("EDITOR=" +
                         Editor("wrong.sh", "sed -i 's/^ENA 06:30 5/ENA 06:30 500/' \"$copy\""));
  const ToolRun run = Run({"--edit"}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(ReadWholeFile(events), kTwoEvents);
  const std::vector<std::string> copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(run.err, kName + copies[0] +
                         ":2: level: \"500\": expected a number from 0 to 255 (decimal, or "
                         "hexadecimal after 0x)\n" +
                         kName + "nothing written\n" + kName + "the edited text is kept in \"" +
                         copies[0] + "\"\n");
}

// On a terminal a wrong line is asked about: e edits the same text again,
// its mistake in it, and the fixed text is written; q quits and keeps it.
TEST_F(EditTest, OnATerminalAWrongLineIsEditedAgainOrKept) {
  const std::string events = host_ + "/events.ra";
  const std::string editor =
      Editor("twice.sh",
             "if grep -q 'ENA 06:30 500' \"$copy\"; then sed -i 's/ 500 / 50 /' \"$copy\"; "
             "else sed -i 's/^ENA 06:30 5 /ENA 06:30 500 /' \"$copy\"; fi");
  environment_.push_back("EDITOR=" + editor);
  for (const char* answer : {"e\n", "q\n", ""}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(WriteWholeFile(events, kTwoEvents));
    quorvel_test::Pty terminal = quorvel_test::OpenRawPty();
    ASSERT_NE(terminal.slave, -1);
    if (answer[0] == '\0') {
      // The end of input, as a terminal gives it: Ctrl-D on an empty line.
      termios settings{};
      ASSERT_EQ(tcgetattr(terminal.slave, &settings), 0);
      settings.c_lflag |= ICANON;
      ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &settings), 0);
      const char end_of_file = static_cast<char>(settings.c_cc[VEOF]);
      ASSERT_EQ(write(terminal.master, &end_of_file, 1), 1);
    } else {
      ASSERT_EQ(write(terminal.master, answer, 2), 2);
    }
    const ToolRun run = Run({"--edit"}, "", -1, terminal.slave);
    quorvel_test::ClosePty(terminal);
    if (answer[0] == 'e') {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(ReadWholeFile(events), EncodeEventRecord({1, "06:30", 50, 0x3E, 0, "21.12.26"}) +
                                           EncodeEventRecord({2, "22:00", 0, 0x41, 1, ""}));
      EXPECT_EQ(Copies(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(ReadWholeFile(events), kTwoEvents);
      const std::vector<std::string> copies = Copies();
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_NE(run.err.find("the edited text is kept in \"" + copies[0] + "\""),
                std::string::npos);
      unlink(copies[0].c_str());
    }
    EXPECT_NE(run.err.find(":2: level: \"500\""), std::string::npos) << run.err;
  }
}

// The host writes the file while the editor runs: nothing is replaced, the
// text is kept, and the status is 4.
TEST_F(EditTest, TheLiveFileChangedMeanwhileIsNotReplaced) {
  const std::string events = host_ + "/events.ra";
  ASSERT_TRUE(WriteWholeFile(events, kTwoEvents));
  const std::string by_the_host = EncodeEventRecord({1, "06:30", 5, 0x3E, 0, "02.01.27"}) +
                                  EncodeEventRecord({2, "22:00", 0, 0x41, 1, ""});
  ASSERT_TRUE(WriteWholeFile(directory_ + "/by-the-host", by_the_host));
  environment_.push_back("EDITOR=" +
                         Editor("racing.sh", "sed -i 's/^DIS 22:00/DIS 22:30/' \"$copy\"\ncp " +
                                                 directory_ + "/by-the-host " + events));
  const ToolRun run = Run({"--edit"}, "");
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(ReadWholeFile(events), by_the_host);
  const std::vector<std::string> copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(run.err, kName + "\"" + events +
                         "\" has changed since it was given to the editor (the host system may "
                         "have written it): nothing written; edit it again to make the change "
                         "on top of the new schedule\n" +
                         kName + "the edited text is kept in \"" + copies[0] + "\"\n");
}

// A second --edit of the same schedule, started from inside the first
// one's editor, is refused at once; the first goes on.
TEST_F(EditTest, ASecondEditIsRefusedWhileOneRuns) {
  const std::string events = host_ + "/events.ra";
  ASSERT_TRUE(WriteWholeFile(events, kTwoEvents));
  const std::string second = directory_ + "/second";
  environment_.push_back(
      "EDITOR=" +
      Editor("nested.sh", "EDITOR=true " + ToolCommand() + " --edit > /dev/null 2> " + second +
                              "; echo $? >> " + second + "\nsed -i 's/06:30/06:35/' \"$copy\""));
  const ToolRun run = Run({"--edit"}, "");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(second), kName + "\"" + events +
                                       "\" is being edited already: another --edit holds its lock, "
                                       "beside it; try again once that edit has ended\n1\n");
  EXPECT_EQ(ReadWholeFile(events).substr(2, 5), "06:35");
  // Once it has ended, the lock blocks nothing.
  environment_.back() = "EDITOR=true";
  EXPECT_EQ(Run({"--edit"}, "").status, 0);
}

// A hang-up or a termination while the editor runs: an unchanged copy is
// removed, a changed one kept and its path said; the file is as it was.
TEST_F(EditTest, AHangUpOrATerminationCleansUp) {
  const std::string events = host_ + "/events.ra";
  for (const char* signal_name : {"HUP", "TERM"}) {
    for (const bool changed : {false, true}) {
      SCOPED_TRACE(std::string(signal_name) + (changed ? ", changed" : ", unchanged"));
      ASSERT_TRUE(WriteWholeFile(events, kTwoEvents));
      environment_ = {
          "RA=" + host_, "TMPDIR=" + temporary_,
          "EDITOR=" + Editor("hangup.sh",
                             std::string(changed ? "sed -i 's/06:30/06:31/' \"$copy\"\n" : "") +
                                 "kill -" + signal_name + " $PPID")};
      const ToolRun run = Run({"--edit"}, "");
      EXPECT_FALSE(run.exited);
      EXPECT_EQ(ReadWholeFile(events), kTwoEvents);
      const std::vector<std::string> copies = Copies();
      if (changed) {
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(run.err, kName + "the edited text is kept in " + copies[0] + "\n");
        unlink(copies[0].c_str());
      } else {
        EXPECT_EQ(copies, std::vector<std::string>{});
        EXPECT_EQ(run.err, "");
      }
    }
  }
}

// An event file cut inside a record: the edit says so, as the dump does.
// Its text holds the whole records; an edit that leaves them as they were
// leaves the file as it was, partial record and all, and one that changes
// them writes the whole records back.
TEST_F(EditTest, AFileCutInsideARecordIsSaidAndChangedOnlyByAnEdit) {
  const std::string events = host_ + "/events.ra";
  const std::string cut = kTwoEvents + kTwoEvents.substr(0, 7);
  const std::string said =
      kName + "\"" + events +
      "\" ends in a partial record: 7 bytes at offset 38, not in the text (a record has 19)\n";
  const struct {
    const char* name;
    std::string script;
    std::string err;
    std::string file;
  } kCases[] = {
      {"unchanged", "true", said + kName + "no change made\n", cut},
      {"changed", "sed -i 's/06:30/06:45/' \"$copy\"", said,
       EncodeEventRecord({1, "06:45", 5, 0x3E, 0, "21.12.26"}) + kTwoEvents.substr(19)},
  };
  for (const auto& each : kCases) {
    SCOPED_TRACE(each.name);
    ASSERT_TRUE(WriteWholeFile(events, cut));
    environment_.push_back("EDITOR=" + Editor(std::string(each.name) + ".sh", each.script));
    const ToolRun run = Run({"--edit", events}, "");
    environment_.pop_back();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, each.err);
    EXPECT_EQ(ReadWholeFile(events), each.file);
    EXPECT_EQ(Copies(), std::vector<std::string>{});
  }
}

// Where no event file exists yet, the edit starts from an empty schedule
// and makes the file.
TEST_F(EditTest, AMissingFileIsMadeFromAnEmptySchedule) {
  environment_.push_back("EDITOR=" +
                         Editor("new.sh", "echo 'ENA 06:30 5 -MTWTF- 0 \"\"' >> \"$copy\""));
  const ToolRun run = Run({"--edit"}, "");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(host_ + "/events.ra"), EncodeEventRecord({1, "06:30", 5, 0x3E, 0, ""}));
}

// While the editor runs, the terminal's interrupt and quit are the
// editor's: the writer, sent them, waits on and writes what it saved. An
// editor that cannot be started writes nothing and leaves no copy.
TEST_F(EditTest, TheEditorHasTheInterruptAndQuitAndAMissingOneWritesNothing) {
  const std::string events = host_ + "/events.ra";
  ASSERT_TRUE(WriteWholeFile(events, kTwoEvents));
  environment_.push_back("EDITOR=" + Editor("interrupted.sh",
                                            "kill -INT $PPID; kill -QUIT $PPID\n"
                                            "sed -i 's/06:30/06:40/' \"$copy\""));
  ToolRun run = Run({"--edit"}, "");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(events).substr(2, 5), "06:40");
  environment_.back() = "EDITOR=" + directory_ + "/no-such-editor";
  run = Run({"--edit"}, "");
  EXPECT_EQ(run.status, 1);
  // qemu-user runs posix_spawn's child as a plain fork, so there a failed
  // exec can only come back as the child's status 127, as POSIX allows.
  const std::string not_started =
      quorvel_test::Programs().emulator.empty()
          ? "could not be started: No such file or directory: nothing written\n"
          : "ended with status 127: nothing written\n";
  EXPECT_EQ(run.err, kName + "the editor \"" + directory_ + "/no-such-editor\" " + not_started);
  EXPECT_EQ(Copies(), std::vector<std::string>{});
}

}  // namespace
