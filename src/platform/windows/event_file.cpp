// File access for the event file: the primitives under the shared open,
// read-ahead, end test and close.
#include <windows.h>

#include "platform/os.h"
#include "platform/windows/error_codes.h"

namespace platform::os {

namespace {

// Records are small and many; 64 KiB a read keeps the reads few.
char read_ahead_block[std::size_t{64} * 1024];

// The interface keeps a handle as an integer, which a Windows handle is
// turned into and back unchanged.
HANDLE HandleOf(NativeFile file) {
  return reinterpret_cast<HANDLE>(file);  // NOLINT(performance-no-int-to-ptr)
}

// The ends of a file or of a pipe whose writer has gone.
bool IsEndOfInput(DWORD error) { return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE; }

}  // namespace

std::span<char> ReadAheadBlock() { return read_ahead_block; }

CallResult OpenToRead(const char* path, NativeFile* file) {
  // Read access alone, sharing reading and writing: the host system may
  // hold the file open for writing meanwhile, and the program takes no
  // access it would keep out. A file with the read-only attribute opens
  // like any other. "\" is the native separator and the file system
  // matches names without regard to case, so the name is used as it
  // stands.
  const HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return windows::FailedCall(GetLastError());
  *file = reinterpret_cast<NativeFile>(handle);
  return {};
}

CallResult ReadSome(NativeFile file, char* bytes, std::size_t capacity) {
  DWORD read = 0;
  if (!::ReadFile(HandleOf(file), bytes, static_cast<DWORD>(capacity), &read, nullptr)) {
    const DWORD error = GetLastError();
    if (IsEndOfInput(error)) return {};
    return windows::FailedCall(error);
  }
  return {.count = read};
}

CallResult QuerySize(NativeFile file, std::uint64_t* size) {
  // A pipe or a device has no size to reach.
  if (GetFileType(HandleOf(file)) != FILE_TYPE_DISK) {
    *size = kNoSize;
    return {};
  }
  LARGE_INTEGER bytes;
  if (!GetFileSizeEx(HandleOf(file), &bytes)) return windows::FailedCall(GetLastError());
  *size = static_cast<std::uint64_t>(bytes.QuadPart);
  return {};
}

IoCode Close(NativeFile file) {
  if (!CloseHandle(HandleOf(file))) return windows::CodeFromError(GetLastError());
  return kIoOk;
}

}  // namespace platform::os
