// A platform for the fuzzer: the event file is a block of memory, standard
// output and the screen are captured, and the end of the run comes back to
// the caller instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace memory_platform {

enum class OutputKind { kFile, kCharacterDevice };

struct RunSetup {
  std::span<const std::uint8_t> event_file;  // the contents of the one file there is
  std::string_view file_name;                // the name it opens under, "\" separated
  std::string_view home_dir;                 // the value of RA; empty when unset
  OutputKind output = OutputKind::kFile;
  bool short_reads = false;  // reads bring less than the block, as from a pipe
};

// Everything the program did through the platform in one run.
struct RunRecord {
  int exit_status = -1;                 // -1 until EndProcess
  std::string screen;                   // all screen writes, joined
  std::string standard_output;          // every byte handed over, in order
  std::vector<std::size_t> hand_overs;  // the size of each hand-over
  std::size_t bytes_after_exit = 0;     // handed over once the run had ended
  std::vector<std::string> open_names;  // the name of each open, in order
  int closes = 0;
};

// Runs `program`, which must end through platform::EndProcess, against
// `setup`, recording into `record`. Platform calls made after the run (to
// look for output still pending) are recorded as well, until StopRecording.
void RunUntilExit(const RunSetup& setup, void (*program)(), RunRecord* record);
void StopRecording();

// Prints `message` to standard error and aborts, which libFuzzer reports
// as a crash with the input that caused it.
[[noreturn]] void Fail(std::string_view message);

}  // namespace memory_platform
