// Replacing a file on Windows: a new file beside it, FlushFileBuffers, and
// MoveFileExA with write-through, which returns once the move is on disk.
#include "writer/platform/replace_file.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string SystemSays(const char* what) {
  const DWORD error = GetLastError();
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == '.' || text[length - 1] == ' ')) {
    --length;
  }
  if (length == 0)
    length = static_cast<DWORD>(std::snprintf(text, sizeof text, "error %lu", error));
  return std::string(what) + ": " + std::string(text, length);
}

// The directory part of `path`, its separator or drive included ("" for a
// bare name).
std::string DirectoryPrefix(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\:");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

Replacement ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                                  std::string* failure) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      *failure = "it is a directory";
      return Replacement::kFailed;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      *failure = "it is a link: name the file it points to";
      return Replacement::kFailed;
    }
    // A new file would take this name alone, and leave the others with
    // the old records. No access is asked: the count needs none.
    const HANDLE old =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION identity{};
    const bool known = old != INVALID_HANDLE_VALUE && GetFileInformationByHandle(old, &identity);
    if (old != INVALID_HANDLE_VALUE) CloseHandle(old);
    if (known && identity.nNumberOfLinks > 1) {
      *failure = "it has " + std::to_string(identity.nNumberOfLinks) +
                 " names (hard links), which a new file would part: the other names would keep "
                 "the old records";
      return Replacement::kFailed;
    }
  }
  const std::string directory = DirectoryPrefix(path);
  // A hidden name of its own beside the file, whatever the file's name.
  const std::string stem = directory + ".quorvel-";
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  // CREATE_NEW fails on a name that exists; a few tries find a free one.
  for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    char suffix[32];
    (void)std::snprintf(suffix, sizeof suffix, "%lx-%u", GetCurrentProcessId(), attempt);
    temporary = stem + suffix;
    file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    *failure = SystemSays("cannot make a new file beside it");
    return Replacement::kFailed;
  }
  bool filled = WriteAll(file, bytes);
  if (!filled) *failure = SystemSays("cannot write the new file");
  if (filled && !FlushFileBuffers(file)) {
    *failure = SystemSays("cannot write the new file to disk");
    filled = false;
  }
  CloseHandle(file);
  if (filled && !MoveFileExA(temporary.c_str(), path.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    *failure = SystemSays("cannot move the new file over it");
    filled = false;
  }
  if (!filled) {
    (void)DeleteFileA(temporary.c_str());
    return Replacement::kFailed;
  }
  return Replacement::kDone;
}
