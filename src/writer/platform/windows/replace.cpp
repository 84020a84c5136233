// Replacing a file on Windows: a new file beside it, the records written
// as they come, FlushFileBuffers, and ReplaceFileA over an existing file,
// which keeps what the old one had (its ACL, attributes and other
// streams); a new name is moved into place with MoveFileExA and
// write-through, which returns once the move is on disk.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "writer/platform/windows/new_file.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

namespace {

// The handle of the new file of an unended replace, for the console's
// handler, which runs on a thread of its own.
void* volatile new_file = nullptr;

bool Fail(ReplaceFailure* failure, ReplaceStep step) {
  failure->step = step;
  failure->error = {static_cast<int>(GetLastError()), kSystemError};
  return false;
}

bool Refuse(ReplaceFailure* failure, ReplaceStep step) {
  failure->step = step;
  failure->error = {};
  return false;
}

// The length of the directory part of `path`, its separator or drive
// included (0 for a bare name).
std::size_t DirectoryLength(const char* path) {
  std::size_t length = 0;
  for (std::size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/' || path[i] == '\\' || path[i] == ':') length = i + 1;
  }
  return length;
}

HANDLE HandleOf(const Replacement& replacement) {
  return reinterpret_cast<HANDLE>(replacement.file);
}

// Whether the existing file at `path`, of `attributes`, may be replaced.
bool MayReplace(const char* path, DWORD attributes, ReplaceFailure* failure) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Refuse(failure, ReplaceStep::kIsDirectory);
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Refuse(failure, ReplaceStep::kIsLink);
  }
  // A new file would take this name alone, and leave the others with the
  // old records. No access is asked: the count needs none.
  const HANDLE old = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION identity{};
  const bool known = old != INVALID_HANDLE_VALUE && GetFileInformationByHandle(old, &identity);
  if (old != INVALID_HANDLE_VALUE) CloseHandle(old);
  if (known && identity.nNumberOfLinks > 1) {
    failure->names = identity.nNumberOfLinks;
    return Refuse(failure, ReplaceStep::kHasOtherNames);
  }
  return true;
}

}  // namespace

void SetNewFile(void* handle) { new_file = handle; }

void MarkNewFileForRemoval() {
  void* const handle = new_file;
  if (handle == nullptr) return;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  (void)SetFileInformationByHandle(static_cast<HANDLE>(handle), FileDispositionInfo, &disposition,
                                   sizeof disposition);
}

bool BeginReplace(const char* path, Replacement* replacement, ReplaceFailure* failure) {
  *replacement = {};
  replacement->path = path;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && !MayReplace(path, attributes, failure)) {
    return false;
  }
  // A hidden name of its own beside the file, whatever the file's name.
  constexpr char kStem[] = ".quorvel-";
  const std::size_t directory = DirectoryLength(path);
  constexpr std::size_t kSuffix = 32;
  replacement->temporary = static_cast<char*>(malloc(directory + sizeof kStem + kSuffix));
  if (replacement->temporary == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return Fail(failure, ReplaceStep::kMakeTheNewFile);
  }
  for (std::size_t i = 0; i < directory; ++i) replacement->temporary[i] = path[i];
  for (std::size_t i = 0; i < sizeof kStem; ++i) replacement->temporary[directory + i] = kStem[i];
  char* const suffix = replacement->temporary + directory + sizeof kStem - 1;
  HANDLE file = INVALID_HANDLE_VALUE;
  // CREATE_NEW fails on a name that exists; a few tries find a free one.
  // DELETE access, and sharing it, lets the console's handler mark it.
  for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    (void)snprintf(suffix, kSuffix, "%lx-%u", GetCurrentProcessId(), attempt);
    file = CreateFileA(replacement->temporary, GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    Fail(failure, ReplaceStep::kMakeTheNewFile);
    free(replacement->temporary);
    replacement->temporary = nullptr;
    return false;
  }
  replacement->file = reinterpret_cast<FileHandle>(file);
  SetNewFile(file);
  return true;
}

bool WriteReplacement(Replacement* replacement, const char* bytes, std::size_t size,
                      ReplaceFailure* failure) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(HandleOf(*replacement), bytes, chunk, &written, nullptr) || written == 0) {
      return Fail(failure, ReplaceStep::kWriteTheNewFile);
    }
    bytes += written;
    size -= written;
  }
  return true;
}

ReplaceEnd FinishReplace(Replacement* replacement, ReplaceFailure* failure) {
  if (!FlushFileBuffers(HandleOf(*replacement))) {
    Fail(failure, ReplaceStep::kSyncTheNewFile);
    AbandonReplace(replacement);
    return ReplaceEnd::kFailed;
  }
  SetNewFile(nullptr);
  CloseHandle(HandleOf(*replacement));
  replacement->file = kNoFile;
  // An existing file is replaced by ReplaceFileA, which gives the new file
  // the old one's ACL, attributes, other streams and creation time, where
  // a move would leave it the folder's defaults. It has no write-through:
  // the file is flushed again under its name after.
  const bool exists = GetFileAttributesA(replacement->path) != INVALID_FILE_ATTRIBUTES;
  bool replaced = exists && ReplaceFileA(replacement->path, replacement->temporary, nullptr, 0,
                                         nullptr, nullptr);
  // A new name has nothing to replace; nor has a file that went while
  // ReplaceFileA failed (it may have gone, the new file left as it was).
  if (!replaced && (!exists || GetFileAttributesA(replacement->path) == INVALID_FILE_ATTRIBUTES)) {
    if (!MoveFileExA(replacement->temporary, replacement->path,
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      Fail(failure, ReplaceStep::kMove);
      AbandonReplace(replacement);
      return ReplaceEnd::kFailed;
    }
    free(replacement->temporary);
    replacement->temporary = nullptr;
    return ReplaceEnd::kDone;
  }
  if (!replaced) {
    Fail(failure, ReplaceStep::kMove);
    AbandonReplace(replacement);
    return ReplaceEnd::kFailed;
  }
  free(replacement->temporary);
  replacement->temporary = nullptr;
  const HANDLE named = CreateFileA(replacement->path, GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool durable = named != INVALID_HANDLE_VALUE && FlushFileBuffers(named);
  if (!durable) Fail(failure, ReplaceStep::kSyncTheNewFile);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  return durable ? ReplaceEnd::kDone : ReplaceEnd::kDoneButNotDurable;
}

void AbandonReplace(Replacement* replacement) {
  SetNewFile(nullptr);
  if (replacement->file != kNoFile) CloseHandle(HandleOf(*replacement));
  replacement->file = kNoFile;
  if (replacement->temporary != nullptr) (void)DeleteFileA(replacement->temporary);
  free(replacement->temporary);
  replacement->temporary = nullptr;
}

}  // namespace writer_system
