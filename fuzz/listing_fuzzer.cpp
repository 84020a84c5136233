// quorvel_fuzz: lists arbitrary bytes as the event file through the
// program's real flow, once with standard output a file and once a
// character device, and checks every byte of both listings against the one
// the record layout predicts, and how each was handed over.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
              std::string_view file_name, OutputKind kind, RunRecord* run) {
  // On a file the event file comes in short reads, on a device in whole
  // blocks: the read-ahead must give the same records either way.
  const bool short_reads = kind == OutputKind::kFile;
  memory_platform::RunUntilExit({event_file, file_name, home_dir, kind, short_reads}, RunProgram,
                                run);
  // The program's state lives in globals for the whole process: the output
  // target, HomeDir and the record buffer are set by the flow before each
  // use, the buffer's kind when standard output is bound. Only the
  // buffer's fill carries over, and every way out leaves it empty: this
  // hand-over must find nothing.
  HandOverPendingOutput();
  memory_platform::StopRecording();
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
  return 0;
}
