// Every call a clean run makes to the operating system, failed in turn: the
// guard against a failure path that nobody thought to test. For each call
// of each kind and each fault that call can meet, the run must end with the
// code the error mapping gives at that operation, show a prefix of the clean
// listing followed by nothing but the report for that operation, leave the
// event file untouched, and never hang. An interrupted call, a short read
// and a short write to a terminal must change nothing at all.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/descriptors.h"
#include "support/pseudo_terminal.h"
#include "support/quorvel_fixture.h"

namespace quorvel_test {
namespace {

constexpr std::chrono::seconds kRunLimit{10};
constexpr std::size_t kRecordSize = 19;
constexpr std::size_t kBufferSize = 128;

// The fixture's records and the cells of their rows, written out by hand
// rather than rendered, so that the expected bytes owe nothing to the code
// under test. Nine records make 425 bytes of output: three full buffers and
// a partial one of 41 bytes. An unknown status and an empty start time make
// empty cells, which a terminal never sees as a write.
struct FixtureRow {
  EventFields fields;
  std::array<std::string_view, 10> cells;
};
const FixtureRow kFixture[] = {
    {{1, "00:30", 10, 0x7F, 0, "21.12.26"},
     {"ENA ", "00:30", " ", "010", " ", "XXXXXXX", " ", "       ", " ", "21.12.26"}},
    {{2, "02:00", 20, 0x3E, 1, "20.12.26"},
     {"DIS ", "02:00", " ", "020", " ", "-XXXXX-", " ", " ****  ", " ", "20.12.26"}},
    {{0, "04:15", 5, 0x40, 0, "13.12.26"},
     {"DEL ", "04:15", " ", "005", " ", "X------", " ", "       ", " ", "13.12.26"}},
    {{7, "06:00", 100, 0x01, 0, "22.12.26"},  // no name for status 7
     {"", "06:00", " ", "100", " ", "------X", " ", "       ", " ", "22.12.26"}},
    {{1, "9:5", 255, 0x41, 1, "1.1.27"},  // short texts shift the row left
     {"ENA ", "9:5", " ", "255", " ", "X-----X", " ", " ****  ", " ", "1.1.27"}},
    {{1, "", 7, 0x00, 0, ""},  // empty texts
     {"ENA ", "", " ", "007", " ", "-------", " ", "       ", " ", ""}},
    {{2, "23:59", 0, 0x2A, 0, "19.12.26"},
     {"DIS ", "23:59", " ", "000", " ", "-X-X-X-", " ", "       ", " ", "19.12.26"}},
    {{1, "12:00", 1, 0x55, 0, "01.07.26"},
     {"ENA ", "12:00", " ", "001", " ", "X-X-X-X", " ", "       ", " ", "01.07.26"}},
    {{1, "18:45", 7, 0x41, 0, "19.12.26"},
     {"ENA ", "18:45", " ", "007", " ", "X-----X", " ", "       ", " ", "19.12.26"}},
};
constexpr std::size_t kFixtureRows = std::size(kFixture);

// The report location of each cell of a row, in the order they are written.
constexpr std::string_view kCellSites[10] = {"0002:0621", "0002:0622", "0002:0623", "0002:0624",
                                             "0002:0625", "0002:0626", "0002:0627", "0002:0628",
                                             "0002:0629", "0002:062A"};

std::string FixtureRecords() {
  std::string bytes;
  for (const FixtureRow& row : kFixture) bytes += EncodeEventRecord(row.fields);
  return bytes;
}

// One write operation of the table: its bytes and its report location.
struct WriteOperation {
  std::string bytes;
  std::string_view site;
};

// The heading, the rule and the rows of the first `rows` records, one write
// operation per line or cell.
std::vector<WriteOperation> TableOperations(std::size_t rows) {
  std::vector<WriteOperation> operations = {{kHeading, "0002:0400"}, {kRule, "0002:0500"}};
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t cell = 0; cell < 10; ++cell) {
      std::string bytes(kFixture[r].cells[cell]);
      if (cell == 9) bytes += "\r\n";
      operations.push_back({bytes, kCellSites[cell]});
    }
  }
  return operations;
}

std::string TableBytes(std::size_t rows) {
  std::string bytes;
  for (const WriteOperation& operation : TableOperations(rows)) bytes += operation.bytes;
  return bytes;
}

// One write() of standard output: where its bytes start in the listing, how
// many there are, and the operation it belongs to. The last, partial buffer
// of a file belongs to no operation: it goes out as the run ends.
struct HandOver {
  std::size_t offset;
  std::size_t size;
  std::string_view site;
  bool at_end;
};

// The hand-over rules, applied to the write operations: a character device
// gets one write() per operation that has any bytes; anything else gets a
// write() of 128 bytes during the operation that fills the buffer, and the
// rest once at the end. This is the whole model of the output side; it is
// built from the rules alone, not from the program's buffer code.
std::vector<HandOver> HandOvers(const std::vector<WriteOperation>& operations,
                                bool character_device) {
  std::vector<HandOver> hand_overs;
  std::size_t total = 0;
  for (const WriteOperation& operation : operations) {
    const std::size_t start = total;
    total += operation.bytes.size();
    if (character_device) {
      if (!operation.bytes.empty()) {
        hand_overs.push_back({start, operation.bytes.size(), operation.site, false});
      }
      continue;
    }
    for (std::size_t full = (start / kBufferSize + 1) * kBufferSize; full <= total;
         full += kBufferSize) {
      hand_overs.push_back({full - kBufferSize, kBufferSize, operation.site, false});
    }
  }
  if (!character_device && total % kBufferSize != 0) {
    hand_overs.push_back({total - total % kBufferSize, total % kBufferSize, "", true});
  }
  return hand_overs;
}

// The report's codes for an error number, as the README's table maps them.
int DeviceCode(int error) {
  switch (error) {
    case EROFS: return 150;
    case ENXIO:
    case ENODEV: return 151;
    case ENOMEDIUM: return 152;
    case EIO: return 162;
    default: return error & 0xFF;
  }
}

int WriteCode(int error, bool character_device) {
  if (character_device) return error == ENOSPC ? 159 : DeviceCode(error);
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return 101;
  return DeviceCode(error);
}

std::string Report(int code, std::string_view site) {
  char report[64];
  (void)std::snprintf(report, sizeof report, "Runtime error %03d at %.*s.\r\n", code,
                      static_cast<int>(site.size()), site.data());
  return report;
}

enum class Output { kFile, kPipe, kTerminal };
enum class Call { kOpen, kRead, kWrite, kLseek, kFstat, kClose };
enum class Fault { kEio, kEnospc, kErofs, kEnomedium, kEbadf, kEintr, kHalfCount, kOneByte };

const char* OutputName(Output output) {
  switch (output) {
    case Output::kFile: return "File";
    case Output::kPipe: return "Pipe";
    case Output::kTerminal: return "Terminal";
  }
  return "";
}

const char* CallName(Call call) {
  switch (call) {
    case Call::kOpen: return "open";
    case Call::kRead: return "read";
    case Call::kWrite: return "write";
    case Call::kLseek: return "lseek";
    case Call::kFstat: return "fstat";
    case Call::kClose: return "close";
  }
  return "";
}

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kEio: return "EIO";
    case Fault::kEnospc: return "ENOSPC";
    case Fault::kErofs: return "EROFS";
    case Fault::kEnomedium: return "ENOMEDIUM";
    case Fault::kEbadf: return "EBADF";
    case Fault::kEintr: return "EINTR";
    case Fault::kHalfCount: return "HalfCount";
    case Fault::kOneByte: return "OneByte";
  }
  return "";
}

// The error number of a failing call; 0 for a short count.
int ErrorOf(Fault fault) {
  switch (fault) {
    case Fault::kEio: return EIO;
    case Fault::kEnospc: return ENOSPC;
    case Fault::kErofs: return EROFS;
    case Fault::kEnomedium: return ENOMEDIUM;
    case Fault::kEbadf: return EBADF;
    case Fault::kEintr: return EINTR;
    case Fault::kHalfCount:
    case Fault::kOneByte: return 0;
  }
  return 0;
}

// The bytes a read or write of `size` moves under a short count, as the
// injector gives them.
std::size_t ShortCount(Fault fault, std::size_t size) {
  if (size <= 1) return size;
  return fault == Fault::kHalfCount ? size / 2 : 1;
}

std::string InjectorAction(Fault fault) {
  if (fault == Fault::kHalfCount) return "short";
  if (fault == Fault::kOneByte) return "one";
  return std::to_string(ErrorOf(fault));
}

// The faults each call can meet. ENOSPC comes from a full device, on a
// write or on the close that flushes to it; EROFS and ENOMEDIUM from opening
// or writing; EBADF from anything given a descriptor. A status query or a
// seek is never interrupted in practice, but a signal may end any call the
// C library wraps, so fstat is tried with EINTR too. Only reads and writes
// move a count of bytes.
struct CallFaults {
  Call call;
  std::vector<Fault> faults;
};
const CallFaults kCallFaults[] = {
    {Call::kOpen, {Fault::kEio, Fault::kErofs, Fault::kEnomedium, Fault::kEintr}},
    {Call::kRead,
     {Fault::kEio, Fault::kEnomedium, Fault::kEbadf, Fault::kEintr, Fault::kHalfCount,
      Fault::kOneByte}},
    {Call::kWrite,
     {Fault::kEio, Fault::kEnospc, Fault::kErofs, Fault::kEnomedium, Fault::kEbadf, Fault::kEintr,
      Fault::kHalfCount, Fault::kOneByte}},
    {Call::kLseek, {Fault::kEio, Fault::kEbadf}},
    {Call::kFstat, {Fault::kEio, Fault::kEbadf, Fault::kEintr}},
    {Call::kClose, {Fault::kEio, Fault::kEnospc, Fault::kEbadf, Fault::kEintr}},
};

// One line of the injector's trace.
struct TracedCall {
  std::string call;
  int fd = -1;
  long long size = 0;
  long long result = 0;
  std::string path;
};

std::vector<TracedCall> ParseTrace(const std::string& text) {
  std::vector<TracedCall> calls;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    TracedCall call;
    if (fields >> call.call >> call.fd >> call.size >> call.result >> call.path) {
      calls.push_back(call);
    } else {
      ADD_FAILURE() << "unreadable trace line: " << line;
    }
  }
  return calls;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

struct Scenario {
  Output output;
  Call call;
  Fault fault;
};

std::vector<Scenario> AllScenarios() {
  std::vector<Scenario> scenarios;
  for (const Output output : {Output::kFile, Output::kPipe, Output::kTerminal}) {
    for (const CallFaults& entry : kCallFaults) {
      for (const Fault fault : entry.faults) scenarios.push_back({output, entry.call, fault});
    }
  }
  return scenarios;
}

std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& info) {
  std::string name = OutputName(info.param.output);
  std::string call = CallName(info.param.call);
  call[0] = static_cast<char>(call[0] - 'a' + 'A');
  return name + call + FaultName(info.param.fault);
}

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << FaultName(scenario.fault) << " from " << CallName(scenario.call) << " with "
       << OutputName(scenario.output) << " output";
}

struct Outcome {
  ChildResult result;
  std::string shown;  // standard output; on a terminal, with the screen's writes
  std::string err;
};

struct Expected {
  int status = 0;
  std::string shown;
};

class FaultEnumerationTest : public QuorvelTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  ChildOptions Injected(std::vector<std::string> settings) const {
    settings.push_back("LD_PRELOAD=" QUORVEL_FAULT_INJECTOR);
    settings.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    return Options(std::move(settings));
  }

  Outcome RunTo(Output output, ChildOptions options) const;

  // Sets up the model from the clean run's trace and checks that the two
  // agree on every write.
  void LearnCleanRun(Output output, const std::vector<TracedCall>& calls);

  Expected Expect(std::size_t at, Fault fault) const;

  Output output_ = Output::kFile;
  std::vector<TracedCall> clean_calls_;
  std::vector<HandOver> hand_overs_;
  std::string banner_;  // what the screen shows: the banner on a terminal
  std::string listing_;
  int event_fd_ = -2;
  int screen_fd_ = -2;
};

// Reads the pty master until `sentinel` has come, which the test wrote
// to the slave after the child ended: every byte the child wrote is before
// it in the same queue.
std::string ReadUntilSentinel(int master, std::string_view sentinel) {
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  while (!EndsWith(received, sentinel)) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ADD_FAILURE() << "the terminal's output did not end in time";
      return received;
    }
    struct pollfd readable = {master, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      ADD_FAILURE() << "the terminal closed before the end of its output";
      return received;
    }
    received.append(buffer, static_cast<std::size_t>(n));
  }
  received.resize(received.size() - sentinel.size());
  return received;
}

Outcome FaultEnumerationTest::RunTo(Output output, ChildOptions options) const {
  Outcome outcome;
  const std::string err_path = Path("errors");
  int err = OpenForOutput(err_path);
  options.stderr_fd = err;
  switch (output) {
    case Output::kFile: {
      const std::string out_path = Path("listing");
      int out = OpenForOutput(out_path);
      options.stdout_fd = out;
      outcome.result = RunChild(options, kRunLimit);
      CloseDescriptor(out);
      outcome.shown = ReadWholeFile(out_path);
      break;
    }
    case Output::kPipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        break;
      }
      options.stdout_fd = ends[1];
      const pid_t child = StartChild(options);
      CloseDescriptor(ends[1]);
      // Read to the end while the child runs: it ends when the child is gone.
      if (child > 0) outcome.shown = ReadFor(ends[0], std::size_t{1} << 20, kRunLimit);
      CloseDescriptor(ends[0]);
      if (child > 0) outcome.result = WaitForChild(child, kRunLimit);
      break;
    }
    case Output::kTerminal: {
      Pty pty = OpenRawPty();
      options.stdout_fd = pty.slave;
      options.controlling_terminal = pty.slave_path;
      outcome.result = RunChild(options, kRunLimit);
      constexpr std::string_view kSentinel = "\x01end of the run\x01";
      if (write(pty.slave, kSentinel.data(), kSentinel.size()) ==
          static_cast<ssize_t>(kSentinel.size())) {
        outcome.shown = ReadUntilSentinel(pty.master, kSentinel);
      } else {
        ADD_FAILURE() << "write to the terminal: " << std::strerror(errno);
      }
      ClosePty(pty);
      break;
    }
  }
  CloseDescriptor(err);
  outcome.err = ReadWholeFile(err_path);
  return outcome;
}

void FaultEnumerationTest::LearnCleanRun(Output output, const std::vector<TracedCall>& calls) {
  output_ = output;
  clean_calls_ = calls;
  hand_overs_ = HandOvers(TableOperations(kFixtureRows), output == Output::kTerminal);
  banner_ = output == Output::kTerminal ? kBanner : "";
  listing_ = TableBytes(kFixtureRows);
  for (const TracedCall& call : calls) {
    if (call.call != "open") continue;
    if (EndsWith(call.path, "events.ra")) event_fd_ = static_cast<int>(call.result);
    if (call.path == "/dev/tty") screen_fd_ = static_cast<int>(call.result);
  }
  ASSERT_GE(event_fd_, 0) << "the clean run did not open the event file";
  if (output == Output::kTerminal) {
    ASSERT_GE(screen_fd_, 0) << "the clean run did not open the terminal";
  } else {
    EXPECT_LT(screen_fd_, 0) << "without a terminal the screen cannot open";
  }

  // Every write of the clean run is the banner or a hand-over of the model,
  // in order and with its size.
  std::size_t next = 0;
  for (const TracedCall& call : calls) {
    if (call.call != "write") continue;
    if (call.fd == screen_fd_) {
      EXPECT_EQ(call.size, static_cast<long long>(kBanner.size())) << "a screen write";
      continue;
    }
    EXPECT_EQ(call.fd, 1) << "a write to neither the screen nor standard output";
    if (next == hand_overs_.size()) {
      ADD_FAILURE() << "more writes to standard output than the model has hand-overs";
      break;
    }
    EXPECT_EQ(call.size, static_cast<long long>(hand_overs_[next].size))
        << "hand-over " << next + 1 << " at byte " << hand_overs_[next].offset;
    ++next;
  }
  EXPECT_EQ(next, hand_overs_.size()) << "writes to standard output in the clean run";
}

// The outcome the README's rules give when the clean run's call `at` meets
// `fault`. The calls before it are the clean run's, so what they read is
// known from its trace.
Expected FaultEnumerationTest::Expect(std::size_t at, Fault fault) const {
  const TracedCall& call = clean_calls_[at];
  Expected clean{0, banner_ + listing_};
  const int error = ErrorOf(fault);
  if (fault == Fault::kEintr) return clean;  // asked again (close: done all the same)

  // Records wholly read before this call, all of whose rows were written.
  std::size_t bytes_read = 0;
  for (std::size_t i = 0; i < at; ++i) {
    const TracedCall& earlier = clean_calls_[i];
    if (earlier.call == "read" && earlier.fd == event_fd_ && earlier.result > 0) {
      bytes_read += static_cast<std::size_t>(earlier.result);
    }
  }
  const std::size_t rows_listed = bytes_read / kRecordSize;

  if (call.call == "open") {
    if (call.path == "/dev/tty") return {0, listing_};  // no screen: no banner
    if (EndsWith(call.path, "events.ra")) return {1, banner_ + "ReadERROR\r\n"};
  }
  if (call.call == "read" && call.fd == event_fd_) {
    if (error == 0) return clean;  // a partial read is read on
    return {DeviceCode(error),
            banner_ + TableBytes(rows_listed) + Report(DeviceCode(error), "0002:0610")};
  }
  if (call.call == "lseek" && call.fd == event_fd_) {
    // Moving in the event file belongs to reading the next record.
    return {DeviceCode(error),
            banner_ + TableBytes(rows_listed) + Report(DeviceCode(error), "0002:0610")};
  }
  if (call.call == "write" && call.fd == screen_fd_) {
    // The screen cannot fail: the rest of a short write follows it, and a
    // failed write is dropped.
    if (error == 0) return clean;
    return {0, listing_};
  }
  if (call.call == "write" && call.fd == 1) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < at; ++i) {
      if (clean_calls_[i].call == "write" && clean_calls_[i].fd == 1) ++index;
    }
    const HandOver& hand_over = hand_overs_[index];
    const bool character_device = output_ == Output::kTerminal;
    std::size_t reached = hand_over.offset;
    int code = 0;
    if (error == 0) {
      // A character device is written on until it has taken everything.
      const std::size_t taken = ShortCount(fault, hand_over.size);
      if (character_device || taken == hand_over.size) return clean;
      reached += taken;
      code = 101;
    } else {
      code = WriteCode(error, character_device);
    }
    const std::string written = banner_ + listing_.substr(0, reached);
    // The last, partial buffer is handed over as the run ends, where a
    // failure is not reported and the status stays 0.
    if (hand_over.at_end) return {0, written};
    return {code, written + Report(code, hand_over.site)};
  }
  if (call.call == "fstat" && call.fd == 1) {
    return {DeviceCode(error), banner_ + Report(DeviceCode(error), "0001:0500")};
  }
  if (call.call == "fstat" && call.fd == event_fd_) {
    // The end test reports no failure of its own: it answers "not yet", and
    // the next read decides. That read finds nothing only after the last
    // end test, where the file has been read to its end.
    for (std::size_t i = at + 1; i < clean_calls_.size(); ++i) {
      if (clean_calls_[i].call == "fstat" && clean_calls_[i].fd == event_fd_) return clean;
    }
    return {100, banner_ + listing_ + Report(100, "0002:0610")};
  }
  if (call.call == "close" && call.fd == event_fd_) {
    return {DeviceCode(error), banner_ + listing_ + Report(DeviceCode(error), "0002:0700")};
  }
  ADD_FAILURE() << "no rule for " << call.call << " on descriptor " << call.fd;
  return clean;
}

TEST_P(FaultEnumerationTest, EachCallMeetsTheFaultAsDocumented) {
  const Scenario scenario = GetParam();
  WriteScratchFile("events.ra", FixtureRecords());
  const FileState before = StateOf(Path("events.ra"));
  const std::string trace_path = Path("trace");

  const Outcome clean = RunTo(scenario.output, Injected({"QUORVEL_TRACE=" + trace_path}));
  ASSERT_TRUE(clean.result.exited) << "the clean run did not end by itself";
  ASSERT_EQ(clean.result.exit_status, 0);
  const std::string clean_shown =
      (scenario.output == Output::kTerminal ? kBanner : "") + TableBytes(kFixtureRows);
  ASSERT_EQ(clean.shown, clean_shown);
  ASSERT_EQ(clean.err, "");
  ASSERT_EQ(StateOf(Path("events.ra")), before);
  const std::vector<TracedCall> calls = ParseTrace(ReadWholeFile(trace_path));
  ASSERT_NO_FATAL_FAILURE(LearnCleanRun(scenario.output, calls));

  const std::string call_name = CallName(scenario.call);
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].call == call_name) positions.push_back(i);
  }
  if (positions.empty()) GTEST_SKIP() << "a clean run makes no " << call_name << " calls";
  RecordProperty("fault_runs", static_cast<int>(positions.size()));

  for (std::size_t nth = 1; nth <= positions.size(); ++nth) {
    const TracedCall& call = calls[positions[nth - 1]];
    SCOPED_TRACE(call_name + " " + std::to_string(nth) + " of " + std::to_string(positions.size()) +
                 " (descriptor " + std::to_string(call.fd) + ", " + std::to_string(call.size) +
                 " bytes" + (call.path != "-" ? ", " + call.path : std::string()) + ")");
    const Expected expected = Expect(positions[nth - 1], scenario.fault);
    const Outcome run =
        RunTo(scenario.output, Injected({"QUORVEL_FAULT=" + call_name + ":" + std::to_string(nth) +
                                         ":" + InjectorAction(scenario.fault)}));
    EXPECT_FALSE(run.result.timed_out);
    EXPECT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.exit_status, expected.status);
    EXPECT_EQ(run.shown, expected.shown);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(StateOf(Path("events.ra")), before);
  }
}

INSTANTIATE_TEST_SUITE_P(AllCalls, FaultEnumerationTest, ::testing::ValuesIn(AllScenarios()),
                         ScenarioName);

}  // namespace
}  // namespace quorvel_test
