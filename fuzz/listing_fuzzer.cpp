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

#include "expected_listing.h"
#include "flow/program_flow.h"
#include "memory_platform.h"
#include "output/standard_output_buffer.h"

namespace {

using memory_platform::Fail;
using memory_platform::OutputKind;
using memory_platform::RunRecord;

constexpr std::size_t kOutputBufferSize = 128;
constexpr std::string_view kScreen =
    "Quorvel v1.00 - prints the host system's event schedule as a text table\r\n";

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
void CheckStandardOutput(const ExpectedListing& expected, std::string_view output,
                         OutputKind kind) {
  std::size_t at = 0;
  for (const ExpectedLine& line : expected.table) {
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
    for (const ExpectedCell& cell : line.cells) {
      const std::string_view actual = output.substr(at, cell.text.size());
      if (actual != cell.text) {
        FailRun(kind, line.name + ", " + cell.what + ": expected " + Quoted(cell.text) + ", got " +
                          Quoted(actual) + " in the line " + Quoted(output.substr(at, length)));
      }
      at += cell.text.size();
    }
  }
  const std::string_view rest = output.substr(at);
  if (rest != expected.report) {
    FailRun(kind, "after the table expected " +
                      (expected.report.empty() ? std::string("nothing") : Quoted(expected.report)) +
                      ", got " + Quoted(rest));
  }
}

// On a file the buffer goes out whenever it is full and once at the end;
// on a character device each write operation goes out as it ends, and an
// empty one not at all. The report bypasses the buffer a byte at a time.
std::vector<std::size_t> ExpectedHandOvers(const ExpectedListing& expected, OutputKind kind) {
  std::vector<std::size_t> sizes;
  switch (kind) {
    case OutputKind::kFile: {
      std::size_t table = 0;
      for (const ExpectedLine& line : expected.table) table += LineLength(line);
      for (; table > kOutputBufferSize; table -= kOutputBufferSize) {
        sizes.push_back(kOutputBufferSize);
      }
      if (table != 0) sizes.push_back(table);
      break;
    }
    case OutputKind::kCharacterDevice:
      for (const ExpectedLine& line : expected.table) {
        for (const ExpectedCell& cell : line.cells) {
          if (!cell.text.empty()) sizes.push_back(cell.text.size());
        }
      }
      break;
  }
  sizes.insert(sizes.end(), expected.report.size(), 1);
  return sizes;
}

void CheckRun(const ExpectedListing& expected, const RunRecord& run, std::string_view file_name,
              OutputKind kind) {
  if (run.exit_status != expected.exit_status) {
    FailRun(kind, "exit status " + std::to_string(run.exit_status) + ", expected " +
                      std::to_string(expected.exit_status));
  }
  if (run.screen != kScreen) FailRun(kind, "the screen showed " + Quoted(run.screen));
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
  const ExpectedListing expected = ExpectListing(event_file);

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
