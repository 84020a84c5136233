// Error numbers to I/O codes.
#include "platform/posix/error_codes.h"

#include <cerrno>

namespace platform::posix {

namespace {

// DOS's device error numbers, which the codes from 150 up carry.
enum DeviceError : IoCode {
  kWriteProtected = 0,
  kUnknownUnit = 1,
  kDriveNotReady = 2,
  kOutOfPaper = 9,
  kGeneralFailure = 12,
};

IoCode DeviceErrorCode(DeviceError error) {
  return static_cast<IoCode>(kIoDeviceErrorBase + error);
}

}  // namespace

IoCode CodeFromErrno(int error) {
  switch (error) {
    case EROFS: return DeviceErrorCode(kWriteProtected);
    case ENXIO:
    case ENODEV: return DeviceErrorCode(kUnknownUnit);
#ifdef ENOMEDIUM
    case ENOMEDIUM: return DeviceErrorCode(kDriveNotReady);
#endif
    case EIO: return DeviceErrorCode(kGeneralFailure);
    default: return static_cast<IoCode>(error & 0xFF);
  }
}

IoCode CodeFromWriteErrno(int error, bool is_character_device) {
  if (is_character_device) {
    return error == ENOSPC ? DeviceErrorCode(kOutOfPaper) : CodeFromErrno(error);
  }
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return kIoShortWrite;
  return CodeFromErrno(error);
}

}  // namespace platform::posix

namespace platform::posix {

os::CallResult FailedCall(int error) {
  return {.code = CodeFromErrno(error), .count = 0, .interrupted = error == EINTR};
}

os::CallResult FailedWrite(int error, bool is_character_device) {
  return {.code = CodeFromWriteErrno(error, is_character_device),
          .count = 0,
          .interrupted = error == EINTR};
}

}  // namespace platform::posix
