// File access for the event file: open, the block reads, the end test and
// close.
#include "platform/platform.h"

#include <windows.h>

#include "platform/read_ahead.h"
#include "platform/windows/error_codes.h"

namespace platform {

namespace {

// The host system's names are at most 255 characters.
constexpr std::size_t kMaxNameLength = 255;

// The interface keeps a handle as an integer, which a Windows handle is
// turned into and back unchanged.
HANDLE HandleOf(const FileHandle* file) {
  return reinterpret_cast<HANDLE>(file->native);  // NOLINT(performance-no-int-to-ptr)
}

// The ends of a file or of a pipe whose writer has gone.
bool IsEndOfInput(DWORD error) { return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE; }

}  // namespace

IoCode OpenExistingFile(std::string_view name, FileHandle* file) {
  if (name.empty()) return windows::CodeFromError(ERROR_FILE_NOT_FOUND);
  if (name.size() > kMaxNameLength) return windows::CodeFromError(ERROR_FILENAME_EXCED_RANGE);
  char path[kMaxNameLength + 1];
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A zero byte would end the name early and name another file.
    if (name[i] == '\0') return windows::CodeFromError(ERROR_FILE_NOT_FOUND);
    path[i] = name[i];
  }
  path[name.size()] = '\0';

  // Read and write access with both shared, the nearest Windows has to the
  // host system's own way of opening its files: a writer that shares the
  // file does not keep the program out, and the program does not keep it
  // out. A read-only file fails to open like a missing one. Nothing is
  // ever written. "\" is the native separator and the file system matches
  // names without regard to case, so the name is used as it stands.
  const HANDLE handle =
      CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return windows::CodeFromError(GetLastError());

  *file = FileHandle{};
  file->native = reinterpret_cast<std::intptr_t>(handle);
  ResetReadAhead();
  return kIoOk;
}

IoCode ReadBlock(FileHandle* file, char* bytes, std::size_t capacity, std::size_t* got) {
  DWORD read = 0;
  if (!::ReadFile(HandleOf(file), bytes, static_cast<DWORD>(capacity), &read, nullptr)) {
    const DWORD error = GetLastError();
    return IsEndOfInput(error) ? kIoShortRead : windows::CodeFromError(error);
  }
  if (read == 0) return kIoShortRead;
  *got = read;
  return kIoOk;
}

bool AtEndOfFile(FileHandle* file) {
  // The position is the count of bytes delivered, whatever has been read
  // ahead; the size is asked for again only when the position has reached
  // the size known so far.
  if (file->position < file->known_size) return false;
  // A pipe or a device has no size to reach.
  if (GetFileType(HandleOf(file)) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(file), &size)) return false;
  file->known_size = static_cast<std::uint64_t>(size.QuadPart);
  return file->position >= file->known_size;
}

IoCode CloseFile(FileHandle* file) {
  const HANDLE handle = HandleOf(file);
  file->native = -1;
  if (!CloseHandle(handle)) return windows::CodeFromError(GetLastError());
  return kIoOk;
}

}  // namespace platform
