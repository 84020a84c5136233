// The interrupts the program takes over from DOS and the BIOS while it
// runs, and the one place where a failed DOS call becomes an IoCode.
#pragma once

#include "platform/dos/dos_calls.h"
#include "platform/platform.h"

namespace platform::dos {

// Ctrl-C (INT 23h) and device errors (INT 24h), from the start of the run.
void TakeOverBreakAndDeviceErrors();
// Ctrl-Break (INT 1Bh), from the time the screen writer starts.
void TakeOverScreenBreak();
// Puts back every vector taken over. DOS restores INT 23h and 24h from the
// PSP when a program ends, but not INT 1Bh, which would otherwise point
// into freed memory at the next Ctrl-Break.
void RestoreVectors();

bool BreakRecorded();
// True once, for each Ctrl-Break since the last look.
bool TakeScreenBreakRecord();

// An INT 21h call of file or standard-output access. A failure gives DOS's
// error number, or, when the call failed through the device error handler,
// 150 plus the device error number's low five bits.
IoCode CallDosForIo(Registers* registers);

}  // namespace platform::dos
