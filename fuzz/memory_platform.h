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

// The primitives of platform/os.h that a run calls, each of which can be
// made to fail, be cut short or have a break come while it runs.
enum class Call : std::uint8_t {
  kBindStandardOutput,  // QueryStandardOutput
  kOpen,                // OpenToRead
  kRead,                // ReadSome
  kQuerySize,
  kClose,
  kWrite,  // WriteSome
  kNone,
};

// What the `nth` call (counting from 1) of `call` meets.
enum class Failure : std::uint8_t {
  kCode,         // it fails with `code`
  kInterrupted,  // a signal cuts it short before it does anything; not a break
  kShortWrite,   // a write takes only `taken` of its bytes, modulo their count
};
struct InjectedFault {
  Call call = Call::kNone;
  std::size_t nth = 0;
  Failure failure = Failure::kCode;
  std::uint8_t code = 0;
  std::size_t taken = 0;
};

// A break (Ctrl-C) that comes while the `nth` call of `call` runs: the
// call then comes back cut short, as a call that waits does, or done.
struct InjectedBreak {
  Call call = Call::kNone;
  std::size_t nth = 0;
  bool cuts_short = false;
};

// The code an interrupted call comes back with, which a break makes moot.
inline constexpr std::uint8_t kInterruptedCode = 4;  // EINTR's on POSIX

struct RunSetup {
  std::span<const std::uint8_t> event_file;  // the contents of the one file there is
  std::string_view file_name;                // the name it opens under, "\" separated
  std::string_view home_dir;                 // the value of RA; empty when unset
  OutputKind output = OutputKind::kFile;
  bool short_reads = false;  // reads bring less than the block, as from a pipe
  InjectedFault fault;
  InjectedBreak break_at;
};

// One call of the run, in order: what it was, the bytes of the file read
// before it, and the bytes a write was handed.
struct TracedCall {
  Call call = Call::kNone;
  std::size_t read_before = 0;
  std::size_t size = 0;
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
  std::vector<TracedCall> calls;  // until the run ended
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
