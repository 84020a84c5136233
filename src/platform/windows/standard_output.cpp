// Standard output: the process's standard output handle, as the user has
// redirected it.
#include <windows.h>

#include "platform/os.h"
#include "platform/windows/error_codes.h"

namespace platform::os {

namespace {

HANDLE standard_output = INVALID_HANDLE_VALUE;

}  // namespace

CallResult QueryStandardOutput(bool* is_character_device) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  // A process started without one has none at all.
  if (handle == nullptr) return windows::FailedCall(ERROR_INVALID_HANDLE);
  if (handle == INVALID_HANDLE_VALUE) return windows::FailedCall(GetLastError());
  // The console, NUL and the printer ports are character devices; disk
  // files and pipes are files.
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    return windows::FailedCall(GetLastError());
  }
  standard_output = handle;
  *is_character_device = type == FILE_TYPE_CHAR;
  return {};
}

CallResult WriteSome(const char* bytes, std::size_t size, bool to_character_device) {
  DWORD written = 0;
  if (!WriteFile(standard_output, bytes, static_cast<DWORD>(size), &written, nullptr)) {
    return {.code = windows::CodeFromWriteError(GetLastError(), to_character_device)};
  }
  return {.count = written};
}

}  // namespace platform::os
