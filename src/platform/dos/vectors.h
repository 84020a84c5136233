// The interrupts the program takes over from DOS and the BIOS while it
// runs, and what their handlers record.
#pragma once

#include <cstdint>

namespace platform::dos {

// Ctrl-C (INT 23h) and device errors (INT 24h), from the start of the run.
void TakeOverBreakAndDeviceErrors();
// Ctrl-Break (INT 1Bh), from the time the screen writer starts.
void TakeOverScreenBreak();
// Puts back every vector taken over. DOS restores INT 23h and 24h from the
// PSP when a program ends, but not INT 1Bh, which would otherwise point
// into freed memory at the next Ctrl-Break.
void RestoreVectors();

}  // namespace platform::dos

// What the handlers record, for the program to read between calls: a break
// request (BreakRequested, process.cpp), a screen break (TakeScreenBreak,
// screen.cpp), and a device error with its number (CallDosForIo,
// io_call.cpp). Declarations only: vectors.cpp defines them,
// constant-initialised, for the handlers to reach by name.
// NOLINTBEGIN(bugprone-dynamic-static-initializers)
extern "C" {
extern volatile std::uint8_t quorvel_break_recorded;
extern volatile std::uint8_t quorvel_screen_break_recorded;
extern volatile std::uint8_t quorvel_device_error_recorded;
extern volatile std::uint16_t quorvel_device_error_number;
}
// NOLINTEND(bugprone-dynamic-static-initializers)
