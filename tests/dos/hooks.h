// The test driver's own interrupt handlers, put in front of DOS (INT 21h)
// and the video BIOS (INT 10h) around each run of the program: they count
// the program's DOS calls by function and fail one of them on request.
#pragma once

#include <cstdint>

#include "platform/dos/dos_calls.h"

// How the chosen call is made to fail.
enum class Fault : std::uint8_t {
  kNone = 0,
  kDosError = 1,     // carry set, AX = the DOS error number
  kDeviceError = 2,  // through INT 24h with that number, then AX = 83 as DOS does
  kShortCount = 3,   // a read or write of half the bytes asked for
  kCtrlC = 4,        // INT 23h raised at the call, which then goes on
  kCtrlBreak = 5,    // INT 1Bh raised at the call, which then goes on
  // A device error where DOS allows no "fail": INT 24h, then the program
  // ends as DOS ends it on "abort" (the handler's answer is kept).
  kDeviceErrorAbort = 6,
  // The chosen open (AH=3Dh) is of a file with the read-only attribute, as
  // DOS guards it: the open fails with that number (5, access denied) when
  // its mode asks for writing, and goes on when it asks for reading only.
  kReadOnlyFile = 7,
  // The chosen call (AH=43h, AL=0) answers the fault's number as the
  // file's attributes, without DOS.
  kAttributes = 8,
};

// Declarations only: hooks.cpp defines them, constant-initialised, for the
// handlers to reach by name.
// NOLINTBEGIN(bugprone-dynamic-static-initializers)
extern "C" {
// Per AH value: the program's INT 21h calls since the counts were cleared.
extern volatile std::uint16_t dostest_call_counts[256];
// The fault: the Nth call (from 1) of function `function` gets `kind`,
// with `value` as its error or device error number.
extern volatile std::uint8_t dostest_fault_function;
extern volatile std::uint16_t dostest_fault_at;
extern volatile std::uint16_t dostest_fault_seen;
extern volatile Fault dostest_fault_kind;
extern volatile std::uint16_t dostest_fault_value;
// The attributes of the first AH=4301h call, FFFFh before one.
extern volatile std::uint16_t dostest_attributes_given;
// What the program's INT 24h handler answered last.
extern volatile std::uint8_t dostest_device_error_answer;
// Ctrl-Break (INT 1Bh) at the first character the video BIOS is asked to
// write: after the screen writer has started, before the banner is done.
extern volatile std::uint8_t dostest_break_at_first_character;

extern platform::dos::FarAddress dostest_previous_dos;
extern platform::dos::FarAddress dostest_previous_video;
void dostest_dos_hook();
void dostest_video_hook();
}
// NOLINTEND(bugprone-dynamic-static-initializers)
