// The INT 21h call of file and standard-output access, whose device errors
// come back through the device error handler (vectors.h).
#pragma once

#include "platform/dos/dos_calls.h"
#include "platform/platform.h"

namespace platform::dos {

// A failure gives the code of DOS's error number, or, when the call failed
// through the device error handler, of the device error number
// (error_codes.h).
IoCode CallDosForIo(Registers* registers);

}  // namespace platform::dos
