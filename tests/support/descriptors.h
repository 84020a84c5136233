// Reading what a child wrote to a pipe, a pty master or a file, with one
// bounded read loop; the bytes waiting on a descriptor; closing one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel_test {

// When ReadFromDescriptor stops. It stops at whichever comes first; with
// nothing but the defaults it reads to the end of the input.
struct ReadStop {
  // Once this many bytes have arrived. Never reads past it, so anything
  // extra stays for a later read.
  std::size_t size = SIZE_MAX;
  // Once the bytes read end with this, when it is not empty.
  std::string_view ending;
  // Once nothing has arrived for this long (0: only what is already there).
  std::optional<std::chrono::milliseconds> quiet;
  // Once this much time has passed in all.
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
};

// Why it stopped.
enum class ReadEnd {
  kSize,
  kEnding,
  // End of file, or EIO: how a pty master says that no slave is open.
  kEndOfInput,
  kQuiet,
  kTimedOut,
  // poll or read failed, or the descriptor is not open; a test failure has
  // been added that says so.
  kFailed,
};

struct ReadOutcome {
  std::string bytes;
  ReadEnd end = ReadEnd::kFailed;
};

// The one read loop of the tests: reads fd until `stop` says so. An
// interrupted poll or read is tried again.
ReadOutcome ReadFromDescriptor(int fd, const ReadStop& stop);

// Reads until `expected_size` bytes have arrived, the end of the input, or
// the timeout. Returns what arrived.
std::string ReadFor(int fd, std::size_t expected_size,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Reads what is available, stopping at the end of the input or once
// nothing has arrived for `quiet` (0 = only what is already there). Gives
// up after 20 seconds of continuous data.
std::string ReadAvailable(int fd, std::chrono::milliseconds quiet = std::chrono::milliseconds(0));

// Bytes waiting to be read on fd (FIONREAD), e.g. a pty slave's input queue
// that the child should or should not have consumed. -1 on error. Bytes
// written to a pty master reach the slave's queue asynchronously, so check
// this with WaitUntil rather than right after the write.
long PendingInputBytes(int fd);

// Closes fd if it is >= 0 and sets it to -1.
void CloseDescriptor(int& fd);

}  // namespace quorvel_test
