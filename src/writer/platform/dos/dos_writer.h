// What the DOS layer's files share: its calls of INT 21h, whose failures
// are DOS's error numbers or, through the device error handler, a device
// error's; its own failures; and the end of a run that Ctrl-C asked for.
#pragma once

#include "platform/dos/dos_calls.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

// SystemError's families: DOS's error numbers (AX after a failed call),
// device errors (the number INT 24h found, its low five bits), and the
// layer's own failures, for which DOS has no number.
inline constexpr int kDosError = 0;
inline constexpr int kDeviceError = 1;
inline constexpr int kOwnError = 2;
// A device error's number is 0 for a write-protected disk: stored one up,
// since 0 is no failure.
inline constexpr int kDiskFull = 1;  // a write took fewer bytes than it was handed
inline constexpr int kNoMemory = 2;

// INT 21h with the registers as given; the failure, if any. When Ctrl-C
// was noticed during the call, the run ends there (EndForBreak).
SystemError CallDosChecked(platform::dos::Registers* registers);

// The DOS version, major in the high byte: 0x031E for 3.30.
unsigned DosVersion();

// Closes a handle of DOS's, whatever it is.
void CloseHandle(FileHandle file);

// Puts the vectors back and ends the run with `status`.
[[noreturn]] void EndRun(int status);
// Set once the renames of a replace have begun: a break then waits for
// them to end, so that a schedule is under the name.
extern bool break_waits;
// Removes the new file of a replace that has not ended, puts the vectors
// back and ends with 255, as the listing ends on Ctrl-C.
[[noreturn]] void EndForBreak();
// The new file of a replace that has not ended (its handle and name), for
// EndForBreak to remove; kNoFile and nullptr when none.
void SetNewFile(FileHandle file, const char* name);
// The holding file of records for standard output, for EndForBreak to
// remove; nullptr when none.
void SetHoldingFile(FileHandle file, const char* name);

}  // namespace writer_system
