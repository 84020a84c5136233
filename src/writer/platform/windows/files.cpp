// The record writer's files on Windows: the C library's descriptors in
// binary mode, whose failures it words as the C library does; a console
// told from other character devices (NUL, a serial port); a file known by
// its volume and file index.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include "writer/platform/windows/new_file.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

namespace {

SystemError LastError() { return {errno, kCLibraryError}; }

// The C library's calls take a count that fits an int.
constexpr std::size_t kLargestCall = 0x40000000;

SystemError WriteAll(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const unsigned piece = static_cast<unsigned>(size < kLargestCall ? size : kLargestCall);
    const int written = _write(descriptor, bytes, piece);
    if (written == -1) return LastError();
    if (written == 0) return {ENOSPC, kCLibraryError};
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

bool IdentityOf(HANDLE file, BY_HANDLE_FILE_INFORMATION* identity) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, identity) != 0;
}

}  // namespace

FileHandle StandardInput() {
  // Records hold bytes 10 and 13, which text mode would change.
  (void)_setmode(0, _O_BINARY);
  return 0;
}

bool IsNoSuchFile(const SystemError& error) {
  return error.family == kCLibraryError && error.number == ENOENT;
}

SystemError OpenToRead(const char* name, FileHandle* file) {
  const int descriptor = _open(name, _O_RDONLY | _O_BINARY);
  if (descriptor == -1) return LastError();
  *file = descriptor;
  return {};
}

SystemError ReadBytes(FileHandle file, char* bytes, std::size_t room, std::size_t* got) {
  const unsigned piece = static_cast<unsigned>(room < kLargestCall ? room : kLargestCall);
  const int read_bytes = _read(static_cast<int>(file), bytes, piece);
  if (read_bytes == -1) return LastError();
  *got = static_cast<std::size_t>(read_bytes);
  return {};
}

void CloseFile(FileHandle file) { (void)_close(static_cast<int>(file)); }

namespace {

// _isatty is true for every character device, NUL among them; only a
// console answers GetConsoleMode.
bool IsConsole(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool StandardOutputIsATerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

bool StandardInputIsATerminal() { return IsConsole(STD_INPUT_HANDLE); }

void UseBinaryStandardOutput() { (void)_setmode(1, _O_BINARY); }

SystemError WriteStandardOutput(const char* bytes, std::size_t size) {
  return WriteAll(1, bytes, size);
}

void WriteStandardError(const char* bytes, std::size_t size) { (void)WriteAll(2, bytes, size); }

SystemError MakeHoldingFile(FileHandle* file) {
  // In the temporary directory, removed when its handle closes, as it
  // does when the process ends however it ends.
  char directory[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof directory, directory);
  if (length == 0 || length > sizeof directory ||
      GetTempFileNameA(directory, "qme", 0, name) == 0) {
    return {static_cast<int>(GetLastError()), kSystemError};
  }
  const HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const SystemError error{static_cast<int>(GetLastError()), kSystemError};
    (void)DeleteFileA(name);
    return error;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (descriptor == -1) {
    CloseHandle(handle);
    return {EMFILE, kCLibraryError};
  }
  *file = descriptor;
  return {};
}

SystemError WriteHoldingFile(FileHandle file, const char* bytes, std::size_t size) {
  return WriteAll(static_cast<int>(file), bytes, size);
}

SystemError RewindHoldingFile(FileHandle file) {
  return _lseeki64(static_cast<int>(file), 0, SEEK_SET) == 0 ? SystemError{} : LastError();
}

void DropHoldingFile(FileHandle file) { (void)_close(static_cast<int>(file)); }

Sameness IsSameFile(FileHandle file, const char* path, SystemError*) {
  BY_HANDLE_FILE_INFORMATION read{};
  // A pipe or a device has no identity to compare, and is no file to
  // replace either.
  if (!IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(file))), &read)) {
    return Sameness::kDifferent;
  }
  // No access asked: the identity needs none. Backup semantics let a
  // directory be opened too.
  const HANDLE named_file =
      CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION named{};
  const bool known = IdentityOf(named_file, &named);
  if (named_file != INVALID_HANDLE_VALUE) CloseHandle(named_file);
  return known && read.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                 read.nFileIndexHigh == named.nFileIndexHigh &&
                 read.nFileIndexLow == named.nFileIndexLow
             ? Sameness::kSame
             : Sameness::kDifferent;
}

bool AbsolutePath(const char* name, char* path, std::size_t room, std::size_t* size) {
  if (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) return false;
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(name, sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full || length > room) return false;
  for (DWORD i = 0; i < length; ++i) path[i] = full[i];
  *size = length;
  return true;
}

bool HoldsBytes(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return GetFileAttributesExA(path, GetFileExInfoStandard, &data) != 0 &&
         (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0);
}

}  // namespace writer_system
