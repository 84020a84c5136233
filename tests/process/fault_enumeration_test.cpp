// Every call a clean run makes of the five kinds that the fault injector
// can fail and the program uses (open, read, write, fstat and close),
// failed in turn: the guard against a failure path that nobody thought to
// test. The run's other calls (the checks on the name before the open, the
// signal set-up, moving a descriptor) are not failed here. For each call of
// those kinds and each fault that call can meet, the run must end with the
// code the error mapping gives at that operation, show a prefix of the clean
// listing followed by nothing but the report for that operation, leave the
// event file untouched, and never hang. An interrupted call, a short read
// and a short write to a terminal must change nothing at all.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/expected_output.h"
#include "support/descriptors.h"
#include "support/errno_codes.h"
#include "support/injected_faults.h"
#include "support/pseudo_terminal.h"
#include "support/quorvel_fixture.h"

namespace quorvel_test {
namespace {

using expected_output::HandOver;
using fault_injection::Call;
using fault_injection::kCallNames;
namespace site = expected_output::site;

constexpr std::chrono::seconds kRunLimit{10};

// The fixture's records and the cells of their rows, written out by hand
// rather than rendered, so that the model the expectations come from is
// held against bytes that owe nothing to it. Nine records make 425 bytes
// of output: three full buffers and a partial one of 41 bytes. An unknown
// status and an empty start time make empty cells, which a terminal never
// sees as a write.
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

std::string FixtureRecords() {
  std::string bytes;
  for (const FixtureRow& row : kFixture) bytes += EncodeEventRecord(row.fields);
  return bytes;
}

TEST(FaultEnumerationFixtureTest, ModelGivesTheHandWrittenCells) {
  const expected_output::Listing listing = expected_output::ExpectListing(FixtureRecords());
  ASSERT_EQ(listing.table.size(), 2 + kFixtureRows);
  EXPECT_EQ(listing.exit_status, 0);
  EXPECT_EQ(listing.report, "");
  for (std::size_t r = 0; r < kFixtureRows; ++r) {
    const expected_output::Line& row = listing.table[2 + r];
    ASSERT_EQ(row.operations.size(), kFixture[r].cells.size()) << row.name;
    for (std::size_t cell = 0; cell < row.operations.size(); ++cell) {
      std::string bytes(kFixture[r].cells[cell]);
      if (cell == row.operations.size() - 1) bytes += "\r\n";
      EXPECT_EQ(row.operations[cell].bytes, bytes) << row.name << ", " << row.operations[cell].what;
    }
  }
  EXPECT_EQ(expected_output::TableBytes(listing.table).size(), 425u);
}

// The report's codes for an error number, from the table the unit test of
// the mapping reads too.
int DeviceCode(int error) { return quorvel_test::ErrnoCodeOf(error).code; }

int WriteCode(int error, bool character_device) {
  const quorvel_test::ErrnoCode entry = quorvel_test::ErrnoCodeOf(error);
  return character_device ? entry.device_write_code : entry.file_write_code;
}

enum class Output { kFile, kPipe, kTerminal };
enum class Fault { kEio, kEnospc, kErofs, kEnomedium, kEbadf, kEintr, kHalfCount, kOneByte };

const char* OutputName(Output output) {
  switch (output) {
    case Output::kFile: return "File";
    case Output::kPipe: return "Pipe";
    case Output::kTerminal: return "Terminal";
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
  if (fault == Fault::kHalfCount) return fault_injection::kHalfCount;
  if (fault == Fault::kOneByte) return fault_injection::kOneByte;
  return std::to_string(ErrorOf(fault));
}

// The faults each call can meet. ENOSPC comes from a full device, on a
// write or on the close that flushes to it; EROFS and ENOMEDIUM from opening
// or writing; EBADF from anything given a descriptor. A status query is
// never interrupted in practice, but a signal may end any call the C
// library wraps, so fstat is tried with EINTR too. Only reads and writes
// move a count of bytes. A clean run that made any other call the
// injector knows (it never seeks, syncs or renames) would find no rule
// for it below.
struct CallFaults {
  Call call;
  std::vector<Fault> faults;
};
const CallFaults kCallFaults[] = {
    {fault_injection::kOpen, {Fault::kEio, Fault::kErofs, Fault::kEnomedium, Fault::kEintr}},
    {fault_injection::kRead,
     {Fault::kEio, Fault::kEnomedium, Fault::kEbadf, Fault::kEintr, Fault::kHalfCount,
      Fault::kOneByte}},
    {fault_injection::kWrite,
     {Fault::kEio, Fault::kEnospc, Fault::kErofs, Fault::kEnomedium, Fault::kEbadf, Fault::kEintr,
      Fault::kHalfCount, Fault::kOneByte}},
    {fault_injection::kFstat, {Fault::kEio, Fault::kEbadf, Fault::kEintr}},
    {fault_injection::kClose, {Fault::kEio, Fault::kEnospc, Fault::kEbadf, Fault::kEintr}},
};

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
  std::string call = kCallNames[info.param.call];
  call[0] = static_cast<char>(call[0] - 'a' + 'A');
  return name + call + FaultName(info.param.fault);
}

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << FaultName(scenario.fault) << " from " << kCallNames[scenario.call] << " with "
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

// What a call of the clean run was made on.
enum class Target { kScreen, kEventFile, kStandardOutput, kOther };

// The clean run as its trace shows it, with the model's listing of the
// fixture and its hand-overs: everything the rules below go by. The calls
// before the one that fails are the clean run's, so what they read is
// known from its trace.
struct CleanRun {
  Output output = Output::kFile;
  std::vector<TracedCall> calls;
  expected_output::Listing listing;
  std::vector<HandOver> hand_overs;
  std::string banner;  // what the screen shows: the banner on a terminal
  int event_fd = -2;
  int screen_fd = -2;

  bool character_device() const { return output == Output::kTerminal; }

  Target TargetOf(const TracedCall& call) const {
    if (call.call == fault_injection::kOpen) {
      if (call.path == "/dev/tty") return Target::kScreen;
      if (EndsWith(call.path, "events.ra")) return Target::kEventFile;
      return Target::kOther;
    }
    if (call.fd == event_fd) return Target::kEventFile;
    if (call.fd == screen_fd) return Target::kScreen;
    if (call.fd == 1) return Target::kStandardOutput;
    return Target::kOther;
  }

  // The heading, the rule and the rows of the first `rows` records.
  std::string Table(std::size_t rows) const {
    std::size_t length = 0;
    for (std::size_t line = 0; line < 2 + rows; ++line) {
      length += expected_output::LineLength(listing.table[line]);
    }
    return WholeTable().substr(0, length);
  }
  std::string WholeTable() const { return expected_output::TableBytes(listing.table); }
  Expected Clean() const { return {0, banner + WholeTable()}; }

  // Records wholly read before the call `at`, all of whose rows were
  // written.
  std::size_t RowsListedBefore(std::size_t at) const {
    std::size_t bytes_read = 0;
    for (std::size_t i = 0; i < at; ++i) {
      if (calls[i].call == fault_injection::kRead && calls[i].fd == event_fd &&
          calls[i].result > 0) {
        bytes_read += static_cast<std::size_t>(calls[i].result);
      }
    }
    return bytes_read / expected_output::kRecordSize;
  }

  // The hand-over that the write `at` of standard output makes.
  const HandOver& HandOverOf(std::size_t at) const {
    std::size_t index = 0;
    for (std::size_t i = 0; i < at; ++i) {
      if (calls[i].call == fault_injection::kWrite && calls[i].fd == 1) ++index;
    }
    return hand_overs[index];
  }

  bool LaterEndTest(std::size_t at) const {
    for (std::size_t i = at + 1; i < calls.size(); ++i) {
      if (calls[i].call == fault_injection::kFstat && calls[i].fd == event_fd) return true;
    }
    return false;
  }
};

// The outcome quorvel(1)'s rules give when the clean run's call `at`, of
// the rule's call and target, meets `fault` (never EINTR: an interrupted
// call is asked again, and a close is done all the same).
using Rule = Expected (*)(const CleanRun& run, std::size_t at, Fault fault);

// Without the screen there is no banner, and nothing else changes.
Expected ScreenDoesNotOpen(const CleanRun& run, std::size_t, Fault) {
  return {0, run.WholeTable()};
}

Expected EventFileDoesNotOpen(const CleanRun& run, std::size_t, Fault) {
  return {expected_output::kOpenFailedStatus,
          run.banner + std::string(expected_output::kReadError)};
}

// A partial read is read on; a failed one ends the run at the record it
// was for.
Expected EventFileReadFails(const CleanRun& run, std::size_t at, Fault fault) {
  const int error = ErrorOf(fault);
  if (error == 0) return run.Clean();
  const int code = DeviceCode(error);
  return {code, run.banner + run.Table(run.RowsListedBefore(at)) +
                    expected_output::Report(code, site::kReadRecord)};
}

// The screen cannot fail: the rest of a short write follows it, and a
// failed write is dropped.
Expected ScreenWriteFails(const CleanRun& run, std::size_t, Fault fault) {
  if (ErrorOf(fault) == 0) return run.Clean();
  return {0, run.WholeTable()};
}

Expected HandOverFails(const CleanRun& run, std::size_t at, Fault fault) {
  const HandOver& hand_over = run.HandOverOf(at);
  const int error = ErrorOf(fault);
  std::size_t reached = hand_over.offset;
  int code = 0;
  if (error == 0) {
    // A character device is written on until it has taken everything.
    const std::size_t taken = ShortCount(fault, hand_over.size);
    if (run.character_device() || taken == hand_over.size) return run.Clean();
    reached += taken;
    code = 101;
  } else {
    code = WriteCode(error, run.character_device());
  }
  const std::string written = run.banner + run.WholeTable().substr(0, reached);
  // The hand-overs without a site (the report's own bytes, the last buffer
  // of a run that ends on a failure) fail unreported.
  if (hand_over.site.empty()) return {run.listing.exit_status, written};
  return {code, written + expected_output::Report(code, hand_over.site)};
}

Expected BindingStandardOutputFails(const CleanRun& run, std::size_t, Fault fault) {
  const int code = DeviceCode(ErrorOf(fault));
  return {code, run.banner + expected_output::Report(code, site::kBindStandardOutput)};
}

// The end test reports no failure of its own: it answers "not yet", and
// the next read decides. That read finds nothing only after the last end
// test, where the file has been read to its end.
Expected EndTestFails(const CleanRun& run, std::size_t at, Fault) {
  if (run.LaterEndTest(at)) return run.Clean();
  return {expected_output::kShortReadStatus,
          run.banner + run.WholeTable() +
              expected_output::Report(expected_output::kShortReadStatus, site::kReadRecord)};
}

Expected EventFileCloseFails(const CleanRun& run, std::size_t, Fault fault) {
  const int code = DeviceCode(ErrorOf(fault));
  return {code,
          run.banner + run.WholeTable() + expected_output::Report(code, site::kCloseEventFile)};
}

struct CallRule {
  Call call;
  Target target;
  Rule expect;
};
const CallRule kCallRules[] = {
    {fault_injection::kOpen, Target::kScreen, ScreenDoesNotOpen},
    {fault_injection::kOpen, Target::kEventFile, EventFileDoesNotOpen},
    {fault_injection::kRead, Target::kEventFile, EventFileReadFails},
    {fault_injection::kWrite, Target::kScreen, ScreenWriteFails},
    {fault_injection::kWrite, Target::kStandardOutput, HandOverFails},
    {fault_injection::kFstat, Target::kStandardOutput, BindingStandardOutputFails},
    {fault_injection::kFstat, Target::kEventFile, EndTestFails},
    {fault_injection::kClose, Target::kEventFile, EventFileCloseFails},
};

const CallRule* RuleFor(const CleanRun& run, const TracedCall& call) {
  const Target target = run.TargetOf(call);
  for (const CallRule& rule : kCallRules) {
    if (rule.call == call.call && rule.target == target) return &rule;
  }
  return nullptr;
}

class FaultEnumerationTest : public QuorvelTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  ChildOptions InjectedOptions(const std::vector<std::string>& settings) const {
    return Injected(Options(), settings);
  }

  Outcome RunTo(Output output, ChildOptions options) const;

  // Sets up the clean run from its trace and checks that the model agrees
  // with it on every write, and that there is a rule for every call of the
  // kinds that are failed.
  void LearnCleanRun(Output output, const std::vector<TracedCall>& calls);

  Expected Expect(std::size_t at, Fault fault) const;

  CleanRun clean_;
};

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
      // Written to the slave after the child ended, so every byte the child
      // wrote is before it in the same queue.
      constexpr std::string_view kSentinel = "\x01end of the run\x01";
      if (write(pty.slave, kSentinel.data(), kSentinel.size()) !=
          static_cast<ssize_t>(kSentinel.size())) {
        ADD_FAILURE() << "write to the terminal: " << std::strerror(errno);
      } else {
        ReadStop stop;
        stop.ending = kSentinel;
        stop.timeout = kRunLimit;
        ReadOutcome shown = ReadFromDescriptor(pty.master, stop);
        if (shown.end == ReadEnd::kEnding) {
          shown.bytes.resize(shown.bytes.size() - kSentinel.size());
        } else {
          ADD_FAILURE() << "the terminal's output did not end in time";
        }
        outcome.shown = std::move(shown.bytes);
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
  clean_.output = output;
  clean_.calls = calls;
  clean_.listing = expected_output::ExpectListing(FixtureRecords());
  clean_.hand_overs = HandOvers(clean_.listing, output == Output::kTerminal
                                                    ? expected_output::OutputKind::kCharacterDevice
                                                    : expected_output::OutputKind::kFile);
  clean_.banner = output == Output::kTerminal ? kBanner : "";
  for (const TracedCall& call : calls) {
    if (call.call != fault_injection::kOpen) continue;
    if (EndsWith(call.path, "events.ra")) clean_.event_fd = static_cast<int>(call.result);
    if (call.path == "/dev/tty") clean_.screen_fd = static_cast<int>(call.result);
  }
  ASSERT_GE(clean_.event_fd, 0) << "the clean run did not open the event file";
  if (output == Output::kTerminal) {
    ASSERT_GE(clean_.screen_fd, 0) << "the clean run did not open the terminal";
  } else {
    EXPECT_LT(clean_.screen_fd, 0) << "without a terminal the screen cannot open";
  }

  for (const TracedCall& call : calls) {
    EXPECT_NE(RuleFor(clean_, call), nullptr)
        << "no rule for " << kCallNames[call.call] << " on descriptor " << call.fd;
  }

  // Every write of the clean run is the banner or a hand-over of the model,
  // in order and with its size.
  std::size_t next = 0;
  for (const TracedCall& call : calls) {
    if (call.call != fault_injection::kWrite) continue;
    if (call.fd == clean_.screen_fd) {
      EXPECT_EQ(call.size, static_cast<long long>(kBanner.size())) << "a screen write";
      continue;
    }
    EXPECT_EQ(call.fd, 1) << "a write to neither the screen nor standard output";
    if (next == clean_.hand_overs.size()) {
      ADD_FAILURE() << "more writes to standard output than the model has hand-overs";
      break;
    }
    EXPECT_EQ(call.size, static_cast<long long>(clean_.hand_overs[next].size))
        << "hand-over " << next + 1 << " at byte " << clean_.hand_overs[next].offset;
    ++next;
  }
  EXPECT_EQ(next, clean_.hand_overs.size()) << "writes to standard output in the clean run";
}

Expected FaultEnumerationTest::Expect(std::size_t at, Fault fault) const {
  if (fault == Fault::kEintr) return clean_.Clean();
  const TracedCall& call = clean_.calls[at];
  const CallRule* rule = RuleFor(clean_, call);
  if (rule == nullptr) {
    ADD_FAILURE() << "no rule for " << kCallNames[call.call] << " on descriptor " << call.fd;
    return clean_.Clean();
  }
  return rule->expect(clean_, at, fault);
}

TEST_P(FaultEnumerationTest, EachCallMeetsTheFaultAsDocumented) {
  const Scenario scenario = GetParam();
  WriteScratchFile("events.ra", FixtureRecords());
  const FileState before = StateOf(Path("events.ra"));
  const std::string trace_path = Path("trace");

  const Outcome clean = RunTo(scenario.output, InjectedOptions({TraceSetting(trace_path)}));
  ASSERT_TRUE(clean.result.exited) << "the clean run did not end by itself";
  ASSERT_EQ(clean.result.exit_status, 0);
  const std::vector<TracedCall> calls = ParseTrace(ReadWholeFile(trace_path));
  ASSERT_NO_FATAL_FAILURE(LearnCleanRun(scenario.output, calls));
  ASSERT_EQ(clean.shown, clean_.Clean().shown);
  ASSERT_EQ(clean.err, "");
  ASSERT_EQ(StateOf(Path("events.ra")), before);

  const std::string call_name = kCallNames[scenario.call];
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].call == scenario.call) positions.push_back(i);
  }
  ASSERT_FALSE(positions.empty()) << "a clean run makes no " << call_name << " calls";
  RecordProperty("fault_runs", static_cast<int>(positions.size()));

  for (std::size_t nth = 1; nth <= positions.size(); ++nth) {
    const TracedCall& call = calls[positions[nth - 1]];
    SCOPED_TRACE(call_name + " " + std::to_string(nth) + " of " + std::to_string(positions.size()) +
                 " (descriptor " + std::to_string(call.fd) + ", " + std::to_string(call.size) +
                 " bytes" +
                 (call.path != fault_injection::kNoPath ? ", " + call.path : std::string()) + ")");
    const Expected expected = Expect(positions[nth - 1], scenario.fault);
    const Outcome run =
        RunTo(scenario.output, InjectedOptions({FaultSetting(scenario.call, static_cast<long>(nth),
                                                             InjectorAction(scenario.fault))}));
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
