// Standard output: the process's standard output handle, as the user has
// redirected it.
#include "platform/platform.h"

#include <windows.h>

#include "platform/windows/error_codes.h"

namespace platform {

namespace {

HANDLE standard_output = INVALID_HANDLE_VALUE;
bool is_character_device = false;

// A file, a pipe: one call, which must take everything.
IoCode WriteToFile(std::string_view bytes) {
  DWORD written = 0;
  if (!WriteFile(standard_output, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                 nullptr)) {
    return windows::CodeFromWriteError(GetLastError(), false);
  }
  if (written < bytes.size()) return kIoShortWrite;
  return kIoOk;
}

// The console or a printer may take part of a write; the rest is written
// after it. A write that takes nothing at all ends the hand-over.
IoCode WriteToCharacterDevice(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(standard_output, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr)) {
      return windows::CodeFromWriteError(GetLastError(), true);
    }
    if (written == 0) return kIoOk;
    bytes.remove_prefix(written);
  }
  return kIoOk;
}

}  // namespace

IoCode BindStandardOutput(bool* character_device) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  // A process started without one has none at all.
  if (handle == nullptr) return windows::CodeFromError(ERROR_INVALID_HANDLE);
  if (handle == INVALID_HANDLE_VALUE) return windows::CodeFromError(GetLastError());
  // The console, NUL and the printer ports are character devices; disk
  // files and pipes are files.
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    return windows::CodeFromError(GetLastError());
  }
  standard_output = handle;
  is_character_device = type == FILE_TYPE_CHAR;
  *character_device = is_character_device;
  return kIoOk;
}

IoCode WriteStandardOutput(std::string_view bytes) {
  if (bytes.empty()) return kIoOk;
  return is_character_device ? WriteToCharacterDevice(bytes) : WriteToFile(bytes);
}

}  // namespace platform
