// quorvel-make-events on Windows: binary streams, a console told from
// other character devices (NUL, a serial port), a file known by its
// volume and file index.
#include "make_events_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// The zip holds no manual pages; its README.TXT has the writer's part.
const char kFurtherReading[] = "See README.TXT, which comes with this program.";

void PrepareProcess() {}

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

void UseBinaryMode(std::FILE* stream) {
  // Records hold bytes 10 and 13, which text mode would change.
  (void)_setmode(_fileno(stream), _O_BINARY);
}

namespace {

bool IdentityOf(HANDLE file, BY_HANDLE_FILE_INFORMATION* identity) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, identity) != 0;
}

}  // namespace

Sameness IsSameFile(std::FILE* stream, const char* path) {
  BY_HANDLE_FILE_INFORMATION read{};
  // A pipe or a device has no identity to compare, and is no file to
  // replace either.
  if (!IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &read)) {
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

bool HoldsBytes(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return GetFileAttributesExA(path, GetFileExInfoStandard, &data) != 0 &&
         (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0);
}
