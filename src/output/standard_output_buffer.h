// Standard output's buffer: the bytes written to standard output that the
// operating system has not been handed yet, fewer than 128 of them between
// two runs, with room behind them for the next run.
//
// Text reaches standard output as write operations, in runs: a line is a
// run of one operation, a row a run of one operation per cell. On a
// character device (a terminal, a printer, the null device, as the platform
// found it when standard output was bound) the text of each operation is
// handed over at the end of that operation, so the user sees every cell as
// it is written. On a file the buffer is handed over in blocks of 128
// bytes, each as soon as it is full, by the operation whose byte filled it,
// and what is left once more when the program ends. Text whose hand-over
// failed is dropped, never handed over again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/platform.h"
#include "text/line_end.h"
#include "text/short_text.h"

// A file gets standard output in blocks of this size.
inline constexpr std::size_t kBufferSize = 128;

// The most a run holds: a line of 255 characters and its line end.
inline constexpr std::size_t kMaxRunLength = kShortTextCapacity + kLineEnd.size();

// Where the bytes of the next run are put, behind what is pending: room for
// kMaxRunLength bytes, which stays valid until the run is written.
char* NextRunBytes();

// Where a run stopped: the code of its last hand-over and the operation it
// stopped after.
struct WriteOutcome {
  platform::IoCode code;
  std::size_t operation;
};

// Writes the run put at NextRunBytes(), whose write operations end where
// `ends` says, in bytes from the run's start; the last end is the run's
// length. Stops after the operation whose hand-over failed, and drops the
// rest of the run with what was pending; stops after an operation after
// which a break was requested (on a file, where nothing reaches the system
// between two hand-overs, the look is taken after each hand-over);
// otherwise after the last one.
WriteOutcome WriteRun(std::span<const std::uint16_t> ends);

// Writes the one operation of `length` bytes put at NextRunBytes().
platform::IoCode WriteOperation(std::size_t length);

// Hands what waits in the buffer to the operating system, and says how that
// went. Nothing is handed over twice: after a failure what was pending is
// lost.
platform::IoCode HandOverPendingOutput();

// Writes to standard output one character at a time, past the buffer,
// ignoring failures: for the fatal I/O report, which must not fail again.
void WriteUnbuffered(std::string_view text);
