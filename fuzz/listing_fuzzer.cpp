// quorvel_fuzz: lists arbitrary bytes as the event file through the
// program's real flow, once with standard output a file and once a
// character device, and checks every byte of both listings against the one
// the record layout predicts, and how each was handed over. Then it lists
// them once more, but for their last five bytes, which choose a call that
// fails (which call, with what) and a call during which a break comes, and
// checks the status and every byte handed over, the report and its site
// with them, against what the rules give for that run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "faulted_run.h"
#include "flow/program_flow.h"
#include "memory_platform.h"
#include "model/expected_output.h"
#include "output/standard_output_buffer.h"

namespace {

using expected_output::Line;
using expected_output::Listing;
using expected_output::WriteOperation;
using memory_platform::Fail;
using memory_platform::OutputKind;
using memory_platform::RunRecord;

const char* KindName(OutputKind kind) {
  switch (kind) {
    case OutputKind::kFile: return "file";
    case OutputKind::kCharacterDevice: return "character device";
  }
  return "?";
}

// `bytes` quoted, with anything but printable ASCII as \xNN, cut short
// when long.
std::string Quoted(std::string_view bytes) {
  constexpr std::size_t kShown = 96;
  std::string quoted = "\"";
  for (const char c : bytes.substr(0, kShown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      quoted += c;
      continue;
    }
    char escape[5];
    (void)std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    quoted += escape;
  }
  quoted += '"';
  if (bytes.size() > kShown) quoted += "...";
  return quoted;
}

std::string Sizes(const std::vector<std::size_t>& sizes) {
  std::string text;
  for (const std::size_t size : sizes) text += (text.empty() ? "" : " ") + std::to_string(size);
  return text;
}

[[noreturn]] void FailRun(OutputKind kind, const std::string& message) {
  Fail(std::string("standard output a ") + KindName(kind) + ": " + message);
}

// The table, then the report if any, then nothing: each line exactly as
// long as its record predicts, ending in CR LF, and each cell its own bytes.
void CheckStandardOutput(const Listing& expected, std::string_view output, OutputKind kind) {
  std::size_t at = 0;
  for (const Line& line : expected.table) {
    const std::size_t length = LineLength(line);
    if (output.size() - at < length) {
      FailRun(kind, line.name + ": the line should be " + std::to_string(length) + " bytes, only " +
                        std::to_string(output.size() - at) +
                        " are left: " + Quoted(output.substr(at)));
    }
    if (output.substr(at + length - 2, 2) != "\r\n") {
      FailRun(kind, line.name + ": no CR LF where the " + std::to_string(length) +
                        "-byte line should end: " + Quoted(output.substr(at, length + 8)));
    }
    for (const WriteOperation& cell : line.operations) {
      const std::string_view actual = output.substr(at, cell.bytes.size());
      if (actual != cell.bytes) {
        FailRun(kind, line.name + ", " + std::string(cell.what) + ": expected " +
                          Quoted(cell.bytes) + ", got " + Quoted(actual) + " in the line " +
                          Quoted(output.substr(at, length)));
      }
      at += cell.bytes.size();
    }
  }
  const std::string_view rest = output.substr(at);
  if (rest != expected.report) {
    FailRun(kind, "after the table expected " +
                      (expected.report.empty() ? std::string("nothing") : Quoted(expected.report)) +
                      ", got " + Quoted(rest));
  }
}

expected_output::OutputKind ModelKind(OutputKind kind) {
  switch (kind) {
    case OutputKind::kFile: return expected_output::OutputKind::kFile;
    case OutputKind::kCharacterDevice: return expected_output::OutputKind::kCharacterDevice;
  }
  return expected_output::OutputKind::kFile;
}

// The sizes of the write()s the output rules give for this kind of
// standard output.
std::vector<std::size_t> ExpectedHandOvers(const Listing& expected, OutputKind kind) {
  std::vector<std::size_t> sizes;
  for (const expected_output::HandOver& hand_over : HandOvers(expected, ModelKind(kind))) {
    sizes.push_back(hand_over.size);
  }
  return sizes;
}

void CheckRun(const Listing& expected, const RunRecord& run, std::string_view file_name,
              OutputKind kind) {
  if (run.exit_status != expected.exit_status) {
    FailRun(kind, "exit status " + std::to_string(run.exit_status) + ", expected " +
                      std::to_string(expected.exit_status));
  }
  if (run.screen != expected_output::kBanner)
    FailRun(kind, "the screen showed " + Quoted(run.screen));
  if (run.open_names.size() != 1 || run.open_names[0] != file_name) {
    FailRun(kind,
            "expected one open of " + Quoted(file_name) + ", got " +
                std::to_string(run.open_names.size()) +
                (run.open_names.empty() ? "" : ", the first of " + Quoted(run.open_names[0])));
  }
  // A whole listing closes the file once; a run that ends at a short
  // record may leave that to the operating system, as the exit does.
  if (run.closes > 1 || (expected.exit_status == 0 && run.closes != 1)) {
    FailRun(kind, "the event file was closed " + std::to_string(run.closes) + " times");
  }
  CheckStandardOutput(expected, run.standard_output, kind);
  const std::vector<std::size_t> hand_overs = ExpectedHandOvers(expected, kind);
  if (run.hand_overs != hand_overs) {
    FailRun(kind, "handed over as " + Sizes(run.hand_overs) + "; expected " + Sizes(hand_overs));
  }
  if (run.bytes_after_exit != 0) {
    FailRun(kind, std::to_string(run.bytes_after_exit) + " bytes still pending after the exit");
  }
}

void ListOnce(std::span<const std::uint8_t> event_file, std::string_view home_dir,
              std::string_view file_name, OutputKind kind, RunRecord* run,
              const memory_platform::InjectedFault& fault = {},
              const memory_platform::InjectedBreak& break_at = {}) {
  // On a file the event file comes in short reads, on a device in whole
  // blocks: the read-ahead must give the same records either way.
  const bool short_reads = kind == OutputKind::kFile;
  memory_platform::RunUntilExit(
      {event_file, file_name, home_dir, kind, short_reads, fault, break_at}, RunProgram, run);
  // The program's state lives in globals for the whole process: the output
  // target, HomeDir and the record buffer are set by the flow before each
  // use, the buffer's kind when standard output is bound. Only the
  // buffer's fill carries over, and every way out leaves it empty: this
  // hand-over must find nothing.
  HandOverPendingOutput();
  memory_platform::StopRecording();
}

// What the last bytes of an input ask of the faulted run.
struct Injections {
  OutputKind kind = OutputKind::kFile;
  memory_platform::InjectedFault fault;
  memory_platform::InjectedBreak break_at;
};
constexpr std::size_t kInjectionBytes = 5;

memory_platform::Call CallOf(std::uint8_t choice) {
  constexpr auto kCalls = static_cast<std::uint8_t>(memory_platform::Call::kNone);
  return choice % 8 < kCalls ? static_cast<memory_platform::Call>(choice % 8)
                             : memory_platform::Call::kNone;
}

// Byte 0: the failing call (bits 0 to 2; 6 and 7 are none), how it fails
// (bits 3 and 4: 1 cut short by a signal, 2 a short write, else a code),
// the kind of standard output (bit 5), a break (bit 6) and whether it cuts
// its call short (bit 7). Byte 1: which call of its kind fails, from 1.
// Byte 2: the code, or the bytes a short write takes. Byte 3: the call the
// break comes in (as byte 0's bits 0 to 2). Byte 4: which call of its
// kind, from 1.
Injections InjectionsOf(std::span<const std::uint8_t, kInjectionBytes> bytes) {
  using memory_platform::Call;
  using memory_platform::Failure;
  Injections injections;
  injections.kind = (bytes[0] & 0x20) != 0 ? OutputKind::kCharacterDevice : OutputKind::kFile;
  memory_platform::InjectedFault& fault = injections.fault;
  fault.call = CallOf(bytes[0]);
  fault.nth = 1 + std::size_t{bytes[1]};
  switch (bytes[0] >> 3 & 3) {
    case 1: fault.failure = Failure::kInterrupted; break;
    case 2: fault.failure = Failure::kShortWrite; break;
    default: fault.failure = Failure::kCode; break;
  }
  // A close is never asked again, and only a write moves part of its bytes.
  if ((fault.failure == Failure::kInterrupted && fault.call == Call::kClose) ||
      (fault.failure == Failure::kShortWrite && fault.call != Call::kWrite)) {
    fault.failure = Failure::kCode;
  }
  fault.code = bytes[2] == 0 ? 1 : bytes[2];
  fault.taken = bytes[2];
  if ((bytes[0] & 0x40) != 0) {
    injections.break_at.call = CallOf(bytes[3]);
    injections.break_at.nth = 1 + std::size_t{bytes[4]};
    injections.break_at.cuts_short = (bytes[0] & 0x80) != 0;
  }
  return injections;
}

std::string Described(const Injections& injections) {
  constexpr const char* kNames[] = {"bind", "open", "read", "size query", "close", "write", "none"};
  const auto& fault = injections.fault;
  const auto& break_at = injections.break_at;
  std::string text =
      std::string(kNames[static_cast<int>(fault.call)]) + " " + std::to_string(fault.nth) + " ";
  switch (fault.failure) {
    case memory_platform::Failure::kCode: text += "fails with " + std::to_string(fault.code); break;
    case memory_platform::Failure::kInterrupted: text += "is interrupted"; break;
    case memory_platform::Failure::kShortWrite:
      text += "takes " + std::to_string(fault.taken) + " bytes";
      break;
  }
  text += ", a break in " + std::string(kNames[static_cast<int>(break_at.call)]) + " " +
          std::to_string(break_at.nth) + (break_at.cuts_short ? " cutting it short" : "");
  return text;
}

// The run that meets the injections, checked against the same run without
// them, which is itself checked against the model first.
void CheckFaultedRun(std::span<const std::uint8_t> event_file, Injections injections) {
  constexpr std::string_view kFileName = "events.ra";
  const Listing expected = expected_output::ExpectListing(event_file);
  RunRecord clean_run;
  ListOnce(event_file, "", kFileName, injections.kind, &clean_run);
  CheckRun(expected, clean_run, kFileName, injections.kind);
  const faulted_run::CleanRun clean{expected, injections.kind, clean_run.calls, event_file.size()};
  if (!faulted_run::TakesABreakWith(clean, injections.fault)) injections.break_at = {};

  const faulted_run::Expected outcome =
      faulted_run::Expect(clean, injections.fault, injections.break_at);
  RunRecord run;
  ListOnce(event_file, "", kFileName, injections.kind, &run, injections.fault, injections.break_at);
  const std::string what = Described(injections) + ": ";
  if (run.exit_status != outcome.status) {
    FailRun(injections.kind, what + "exit status " + std::to_string(run.exit_status) +
                                 ", expected " + std::to_string(outcome.status));
  }
  if (run.standard_output != outcome.output) {
    FailRun(injections.kind, what + "handed over " + Quoted(run.standard_output) + ", expected " +
                                 Quoted(outcome.output));
  }
  if (run.screen != expected_output::kBanner) {
    FailRun(injections.kind, what + "the screen showed " + Quoted(run.screen));
  }
  if (run.bytes_after_exit != 0) {
    FailRun(injections.kind,
            what + std::to_string(run.bytes_after_exit) + " bytes still pending after the exit");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> event_file(data, size);
  const Listing expected = expected_output::ExpectListing(event_file);

  // RA unset for one run and a directory without its backslash for the
  // other; neither may change a byte of the listing.
  constexpr std::string_view kFileName = "events.ra";
  constexpr std::string_view kHomeDir = "/srv/host";
  constexpr std::string_view kHomeFileName = "/srv/host\\events.ra";

  RunRecord on_file;
  ListOnce(event_file, "", kFileName, OutputKind::kFile, &on_file);
  CheckRun(expected, on_file, kFileName, OutputKind::kFile);

  RunRecord on_device;
  ListOnce(event_file, kHomeDir, kHomeFileName, OutputKind::kCharacterDevice, &on_device);
  CheckRun(expected, on_device, kHomeFileName, OutputKind::kCharacterDevice);

  if (on_file.standard_output != on_device.standard_output) {
    Fail("the listing on a file and on a character device differ: " +
         Quoted(on_file.standard_output) + " and " + Quoted(on_device.standard_output));
  }

  if (size >= kInjectionBytes) {
    CheckFaultedRun(event_file.first(size - kInjectionBytes),
                    InjectionsOf(event_file.last<kInjectionBytes>()));
  }
  return 0;
}
