// INT 21h calls of file and standard-output access.
#include "platform/dos/io_call.h"

#include "platform/dos/error_codes.h"
#include "platform/dos/vectors.h"

namespace platform::dos {

IoCode CallDosForIo(Registers* registers) {
  quorvel_device_error_recorded = 0;
  CallDos(registers);
  if (!registers->carry) return kIoOk;
  if (quorvel_device_error_recorded != 0) return CodeFromDeviceError(quorvel_device_error_number);
  return CodeFromDosError(registers->ax);
}

}  // namespace platform::dos
