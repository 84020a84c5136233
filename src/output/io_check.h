// IoCheck: the test that follows every input or output operation, and the
// fatal I/O report it makes when one has failed.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The place in the program of a check, which the report shows as four
// hexadecimal digits, a colon and four more, so that it tells which
// operation failed. The callers name their places; nothing reads them.
struct IoLocation {
  std::uint16_t segment;
  std::uint16_t offset;
};

// The rare outcome of IoCheck, kept out of line so that the check itself
// costs a test and a branch at every operation.
[[noreturn]] void EndRunAtCheck(platform::IoCode code, IoLocation location);

// Returns at once when `code` is 0 and no break was requested. A break ends
// the run with kExitBreak and no message. Any other code stops the run:
// pending output is handed over, "Runtime error NNN at SSSS:OOOO." goes to
// standard output unbuffered, and the run exits with the code.
inline void IoCheck(platform::IoCode code, IoLocation location) {
  if (code != platform::kIoOk || platform::BreakRequested()) [[unlikely]] {
    EndRunAtCheck(code, location);
  }
}

// The check after an operation that reports no failure of its own (the
// end-of-file test): it ends the run only when a break was requested.
inline void CheckForBreak(IoLocation location) { IoCheck(platform::kIoOk, location); }
