// The rules of quorvel(1) for a failed call and a break, over the clean
// run's calls: a failure ends the run at the check after its call with the
// report of that check's site, after what was handed over before it and
// what was pending; a break ends it at the check after the call it came
// in, with 255 and no report, and wins over a failure met there. What goes
// out as a run ends (the last buffer of a run that ends on a failure, the
// report's bytes) is never checked: a failure or a break there loses only
// that hand-over.
#include "faulted_run.h"

#include <string_view>

namespace faulted_run {

namespace {

using expected_output::HandOver;
using memory_platform::Call;
using memory_platform::Fail;
using memory_platform::Failure;
using memory_platform::InjectedBreak;
using memory_platform::InjectedFault;
using memory_platform::OutputKind;
using memory_platform::TracedCall;
namespace site = expected_output::site;

constexpr int kBreakStatus = 255;
constexpr std::size_t kNoCall = static_cast<std::size_t>(-1);

// `bytes` without the `size` bytes at `offset`.
std::string Without(const std::string& bytes, std::size_t offset, std::size_t size) {
  return bytes.substr(0, offset) + bytes.substr(offset + size);
}

// A write made as the run ends, after the check that ended it.
struct EndingWrite {
  std::size_t offset;
  std::size_t size;
  bool checked;  // only the ReadERROR line on a device is
};

// A failure's outcome, and the writes its run makes after its check.
struct Ending {
  Expected expected;
  std::vector<EndingWrite> writes;
};

// The clean run with what the rules go by.
class Run {
 public:
  explicit Run(const CleanRun& clean)
      : clean_(clean),
        table_(expected_output::TableBytes(clean.listing.table)),
        output_(expected_output::StandardOutput(clean.listing)),
        hand_overs_(HandOvers(clean.listing, clean.kind == OutputKind::kCharacterDevice
                                                 ? expected_output::OutputKind::kCharacterDevice
                                                 : expected_output::OutputKind::kFile)) {
    std::size_t writes = 0;
    for (const TracedCall& call : clean.calls) writes += call.call == Call::kWrite ? 1 : 0;
    if (writes != hand_overs_.size()) Fail("the clean run's writes are not the model's hand-overs");
    std::size_t end = 0;
    for (const expected_output::Line& line : clean.listing.table) {
      for (const expected_output::WriteOperation& operation : line.operations) {
        end += operation.bytes.size();
        operation_ends_.push_back(end);
      }
    }
  }

  const CleanRun& clean() const { return clean_; }
  const std::string& table() const { return table_; }
  const std::string& output() const { return output_; }
  bool on_file() const { return clean_.kind == OutputKind::kFile; }
  Expected Clean() const { return {clean_.listing.exit_status, output_}; }

  // The heading, the rule and the rows of the first `rows` records.
  std::string Rows(std::size_t rows) const {
    std::size_t length = 0;
    for (std::size_t line = 0; line < 2 + rows && line < clean_.listing.table.size(); ++line) {
      length += expected_output::LineLength(clean_.listing.table[line]);
    }
    return table_.substr(0, length);
  }

  // The rows listed before the read `at`, which is made once every byte
  // read before it has been delivered.
  std::size_t RowsBeforeRead(std::size_t at) const {
    return clean_.calls[at].read_before / expected_output::kRecordSize;
  }

  // The rows listed at the size query `at`. The size is asked for at the
  // first end test, and again only once the position reaches it: at the
  // last record of a file of whole records.
  std::size_t RowsAtQuery(std::size_t at) const {
    const std::size_t query = CountOf(Call::kQuerySize, at);
    if (query == 1) return 1;
    if (query == 2) return clean_.file_size / expected_output::kRecordSize;
    Fail("more size queries in the clean run than the end test makes");
  }

  bool IsLastQuery(std::size_t at) const {
    return CountOf(Call::kQuerySize, clean_.calls.size()) == CountOf(Call::kQuerySize, at);
  }

  // The calls of `call`'s kind up to and with `at`.
  std::size_t CountOf(Call call, std::size_t at) const {
    std::size_t count = 0;
    for (std::size_t i = 0; i <= at && i < clean_.calls.size(); ++i) {
      count += clean_.calls[i].call == call ? 1 : 0;
    }
    return count;
  }

  // Where the `nth` call of `call` is among the calls up to and with
  // `last`; kNoCall when it is not there.
  std::size_t IndexOf(Call call, std::size_t nth, std::size_t last) const {
    std::size_t seen = 0;
    for (std::size_t i = 0; i <= last && i < clean_.calls.size(); ++i) {
      if (clean_.calls[i].call == call && ++seen == nth) return i;
    }
    return kNoCall;
  }

  // The model's hand-over that the write `at` made.
  const HandOver& HandOverOf(std::size_t at) const {
    return hand_overs_[CountOf(Call::kWrite, at) - 1];
  }

  // The end of the first write operation that ends at or after `byte`:
  // the operation whose byte filled a file's block.
  std::size_t OperationEndFrom(std::size_t byte) const {
    for (const std::size_t end : operation_ends_) {
      if (end >= byte) return end;
    }
    return table_.size();
  }

 private:
  const CleanRun& clean_;
  std::string table_;
  std::string output_;
  std::vector<HandOver> hand_overs_;
  std::vector<std::size_t> operation_ends_;
};

// A fault after whose call the run ends at once, so that the calls after
// it are those of the run's end alone.
bool EndsTheRun(const Run& run, std::size_t at, const InjectedFault& fault) {
  if (fault.failure == Failure::kInterrupted) return false;  // asked again
  switch (run.clean().calls[at].call) {
    case Call::kQuerySize: return false;  // "not yet", and the next read decides
    case Call::kWrite: {
      if (run.HandOverOf(at).site.empty()) return false;
      return fault.failure != Failure::kShortWrite || run.on_file();
    }
    default: return true;
  }
}

// The outcome of a failure at the call `at`: the output kept and the
// report, and the run's end.
Ending AfterFailure(const Run& run, std::size_t at, const InjectedFault& fault) {
  if (fault.failure == Failure::kInterrupted) return {run.Clean(), {}};
  int code = fault.code;
  std::string kept;
  std::string report;
  bool pending_dropped = false;
  switch (run.clean().calls[at].call) {
    case Call::kBindStandardOutput:
      report = expected_output::Report(code, site::kBindStandardOutput);
      break;
    case Call::kOpen: {
      const std::string read_error(expected_output::kReadError);
      return {{expected_output::kOpenFailedStatus, read_error},
              {{0, read_error.size(), !run.on_file()}}};
    }
    case Call::kRead:
      kept = run.Rows(run.RowsBeforeRead(at));
      report = expected_output::Report(code, site::kReadRecord);
      break;
    case Call::kQuerySize:
      if (!run.IsLastQuery(at) || run.clean().listing.exit_status != 0) return {run.Clean(), {}};
      return {{expected_output::kShortReadStatus,
               run.table() +
                   expected_output::Report(expected_output::kShortReadStatus, site::kReadRecord)},
              {}};
    case Call::kClose:
      kept = run.table();
      report = expected_output::Report(code, site::kCloseEventFile);
      break;
    case Call::kWrite: {
      const HandOver& hand_over = run.HandOverOf(at);
      std::size_t taken = 0;
      if (fault.failure == Failure::kShortWrite) {
        taken = fault.taken % hand_over.size;
        // A device is written on until it has taken everything, unless a
        // write takes nothing: then the rest of that operation is lost.
        if (!run.on_file()) {
          if (taken != 0) return {run.Clean(), {}};
          return {{run.clean().listing.exit_status,
                   Without(run.output(), hand_over.offset, hand_over.size)},
                  {}};
        }
        code = 101;  // a file took fewer bytes than it was handed
      }
      if (hand_over.site.empty()) {
        return {{run.clean().listing.exit_status,
                 Without(run.output(), hand_over.offset + taken, hand_over.size - taken)},
                {}};
      }
      kept = run.output().substr(0, hand_over.offset + taken);
      report = expected_output::Report(code, hand_over.site);
      pending_dropped = true;  // with the rest of the run
      break;
    }
    case Call::kNone: Fail("a fault on no call");
  }
  Ending ending{{code, kept + report}, {}};
  const std::size_t pending = kept.size() % expected_output::kOutputBufferSize;
  if (run.on_file() && !pending_dropped && pending != 0) {
    ending.writes.push_back({kept.size() - pending, pending, false});
  }
  for (std::size_t i = 0; i < report.size(); ++i)
    ending.writes.push_back({kept.size() + i, 1, false});
  return ending;
}

// The outcome of a break during the call `at`, which comes back cut short
// when `cut` says so.
Expected AfterBreak(const Run& run, std::size_t at, bool cut) {
  switch (run.clean().calls[at].call) {
    case Call::kBindStandardOutput:
    case Call::kOpen: return {kBreakStatus, ""};
    case Call::kRead: return {kBreakStatus, run.Rows(run.RowsBeforeRead(at))};
    case Call::kQuerySize: return {kBreakStatus, run.Rows(run.RowsAtQuery(at))};
    case Call::kClose: return {kBreakStatus, run.table()};
    case Call::kWrite: {
      const HandOver& hand_over = run.HandOverOf(at);
      if (hand_over.site.empty()) {
        if (!cut) return run.Clean();
        return {run.clean().listing.exit_status,
                Without(run.output(), hand_over.offset, hand_over.size)};
      }
      if (cut) return {kBreakStatus, run.table().substr(0, hand_over.offset)};
      if (hand_over.at_end) return {kBreakStatus, run.table()};
      // On a device the operation written; on a file the one whose byte
      // filled the block, all of whose bytes are kept.
      return {kBreakStatus,
              run.table().substr(0, run.OperationEndFrom(hand_over.offset + hand_over.size))};
    }
    case Call::kNone: break;
  }
  Fail("a break on no call");
}

// A break at `at` before the fault's call. The run's end hands over what
// was pending on a file, which the fault may meet as the next write.
Expected BreakBeforeFault(const Run& run, std::size_t at, bool cut, const InjectedFault& fault) {
  Expected expected = AfterBreak(run, at, cut);
  if (expected.status != kBreakStatus || !run.on_file() || fault.call != Call::kWrite) {
    return expected;
  }
  const TracedCall& call = run.clean().calls[at];
  if (call.call == Call::kWrite && run.HandOverOf(at).at_end) return expected;  // nothing left
  const std::size_t pending = expected.output.size() % expected_output::kOutputBufferSize;
  if (pending == 0 || fault.nth != run.CountOf(Call::kWrite, at) + 1) return expected;
  const std::size_t offset = expected.output.size() - pending;
  const std::size_t taken = fault.failure == Failure::kShortWrite ? fault.taken % pending : 0;
  expected.output = expected.output.substr(0, offset + taken);
  return expected;
}

// A break during the fault's own call.
Expected BreakAtFault(const Run& run, std::size_t at, bool cut, const InjectedFault& fault) {
  if (!cut && fault.failure == Failure::kShortWrite) {
    const HandOver& hand_over = run.HandOverOf(at);
    return {kBreakStatus, run.table().substr(0, hand_over.offset + fault.taken % hand_over.size)};
  }
  // Cut short or failed, the call did nothing.
  return AfterBreak(run, at, true);
}

}  // namespace

bool TakesABreakWith(const CleanRun& clean, const InjectedFault& fault) {
  const Run run(clean);
  const std::size_t at = run.IndexOf(fault.call, fault.nth, clean.calls.size());
  return at == kNoCall || EndsTheRun(run, at, fault);
}

Expected Expect(const CleanRun& clean, const InjectedFault& fault, const InjectedBreak& break_at) {
  const Run run(clean);
  const std::size_t failed = run.IndexOf(fault.call, fault.nth, clean.calls.size());
  const std::size_t broken =
      run.IndexOf(break_at.call, break_at.nth, failed == kNoCall ? clean.calls.size() : failed);
  if (broken != kNoCall && (failed == kNoCall || broken < failed)) {
    return BreakBeforeFault(run, broken, break_at.cuts_short, fault);
  }
  if (failed == kNoCall) return run.Clean();
  if (broken == failed) return BreakAtFault(run, failed, break_at.cuts_short, fault);

  // The break, if it comes at all, comes after the failure, as the run ends.
  const Ending ending = AfterFailure(run, failed, fault);
  if (break_at.call != Call::kWrite) return ending.expected;
  const std::size_t nth = break_at.nth - run.CountOf(Call::kWrite, failed);
  if (nth == 0 || nth > ending.writes.size()) return ending.expected;
  const EndingWrite& write = ending.writes[nth - 1];
  if (write.checked) {
    return {kBreakStatus, break_at.cuts_short ? std::string() : ending.expected.output};
  }
  if (!break_at.cuts_short) return ending.expected;
  return {ending.expected.status, Without(ending.expected.output, write.offset, write.size)};
}

}  // namespace faulted_run
