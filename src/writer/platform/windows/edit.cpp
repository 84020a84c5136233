// --edit's calls on Windows: the private copy in the user's temporary
// folder, the lock taken with LockFileEx on a file of its own, and the
// editor run with CreateProcess, each word quoted as the C run-time reads
// a command line, a batch file as well as a program.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>

#include "writer/platform/windows/new_file.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

const bool kTextLinesEndInCrLf = true;
const bool kEditorCommandHasShellEscapes = false;

namespace {

SystemError LastSystemError() { return {static_cast<int>(GetLastError()), kSystemError}; }

// Appends `word` to `line` as the C run-time's start-up code splits it
// back: in quotation marks, a backslash doubled before a quotation mark
// and before the closing one, a quotation mark after a backslash.
bool AppendQuoted(char* line, std::size_t room, std::size_t* size, const char* word) {
  const auto put = [&](char c) {
    if (*size + 1 >= room) return false;
    line[(*size)++] = c;
    return true;
  };
  if (*size > 0 && !put(' ')) return false;
  if (!put('"')) return false;
  std::size_t backslashes = 0;
  for (const char* c = word; *c != '\0'; ++c) {
    if (*c == '\\') {
      ++backslashes;
      continue;
    }
    const std::size_t count = *c == '"' ? 2 * backslashes + 1 : backslashes;
    for (std::size_t i = 0; i < count; ++i) {
      if (!put('\\')) return false;
    }
    backslashes = 0;
    if (!put(*c)) return false;
  }
  for (std::size_t i = 0; i < 2 * backslashes; ++i) {
    if (!put('\\')) return false;
  }
  return put('"');
}

}  // namespace

const char* LookUpEnvironment(const char* name) { return getenv(name); }

SystemError MakeEditCopy(char* path, FileHandle* file) {
  char directory[MAX_PATH + 1];
  const DWORD size = GetTempPathA(sizeof directory, directory);
  if (size == 0 || size >= sizeof directory) return LastSystemError();
  // A name of its own, tried until one is new; the user's temporary folder
  // is the user's alone.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const unsigned long number = GetTickCount() ^ (GetCurrentProcessId() << 10) ^ (attempt * 7919);
    std::size_t length = 0;
    for (std::size_t i = 0; i < size; ++i) path[length++] = directory[i];
    for (const char* c = "quorvel-edit-"; *c != '\0'; ++c) path[length++] = *c;
    for (int shift = 28; shift >= 0; shift -= 4) {
      path[length++] = "0123456789abcdef"[(number >> shift) & 0xF];
    }
    for (const char* c = ".txt"; *c != '\0'; ++c) path[length++] = *c;
    path[length] = '\0';
    const int descriptor =
        _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor != -1) {
      *file = descriptor;
      return {};
    }
    if (errno != EEXIST) return {errno, kCLibraryError};
  }
  return {EEXIST, kCLibraryError};
}

SystemError WriteToFile(FileHandle file, const char* bytes, std::size_t size) {
  while (size > 0) {
    const unsigned piece = static_cast<unsigned>(size < 65536 ? size : 65536);
    const int written = _write(static_cast<int>(file), bytes, piece);
    if (written <= 0) return {written == 0 ? ENOSPC : errno, kCLibraryError};
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

void CopyWritten(const char*) {}

void RemoveEditCopy(const char* path) { (void)DeleteFileA(path); }

void KeepEditCopy() {}

EditLock TakeEditLock(const char* lock_path, SystemError* error) {
  // Kept open, never closed: the lock ends with the process, however it
  // ends.
  const HANDLE handle = CreateFileA(lock_path, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = LastSystemError();
    return EditLock::kFailed;
  }
  OVERLAPPED at{};
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return EditLock::kTaken;
  }
  const DWORD failure = GetLastError();
  CloseHandle(handle);
  if (failure == ERROR_LOCK_VIOLATION || failure == ERROR_IO_PENDING) return EditLock::kHeld;
  *error = {static_cast<int>(failure), kSystemError};
  return EditLock::kFailed;
}

EditorEnd RunEditor(const char* const* words, std::size_t count, const char* path, int* status,
                    SystemError* error) {
  constexpr std::size_t kLongestCommandLine = 32767;
  static char line[kLongestCommandLine];
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!AppendQuoted(line, sizeof line, &size, words[i])) {
      *error = {E2BIG, kCLibraryError};
      return EditorEnd::kNotStarted;
    }
  }
  if (!AppendQuoted(line, sizeof line, &size, path)) {
    *error = {E2BIG, kCLibraryError};
    return EditorEnd::kNotStarted;
  }
  line[size] = '\0';
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Ctrl-C and Ctrl-Break are the editor's while it runs.
  (void)SetConsoleCtrlHandler(nullptr, TRUE);
  const BOOL started = CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  EditorEnd end = EditorEnd::kNotStarted;
  if (!started) {
    *error = LastSystemError();
  } else {
    CloseHandle(process.hThread);
    (void)WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    (void)GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    *status = static_cast<int>(code);
    end = code == 0 ? EditorEnd::kSucceeded : EditorEnd::kFailed;
  }
  (void)SetConsoleCtrlHandler(nullptr, FALSE);
  return end;
}

const char* DefaultEditor() { return "notepad"; }

}  // namespace writer_system
