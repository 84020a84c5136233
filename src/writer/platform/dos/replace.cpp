// Replacing a file on DOS, which cannot rename over an existing file: the
// new file is written beside the old under NAME.$$N and committed to disk;
// the old is renamed to NAME.$$B, the new to the file's name, and the
// backup deleted. Whatever step fails, the old file or the new one is
// under the name, and the failure's words say which. A run that ended
// between the steps (power lost) leaves the backup, which the next run
// finds: with no file under the name it puts the backup back and goes on;
// with one it keeps the backup and refuses, so that it is never lost.
// The old file's attributes (read-only, hidden, system, archive) are
// given to the new one; a read-only file is replaced only when asked.
#include <cstdint>

#include "platform/dos/dos_calls.h"
#include "writer/platform/dos/dos_writer.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

namespace {

using platform::dos::OffsetOf;
using platform::dos::Registers;

constexpr std::uint16_t kReadOnly = 0x01;
constexpr std::uint16_t kVolumeLabel = 0x08;
constexpr std::uint16_t kDirectory = 0x10;

// A DOS path is at most 128 bytes with its zero byte.
constexpr std::size_t kPathRoom = 128;

// The replace's names: the new file's and the backup's, beside the old.
char new_name[kPathRoom];
char backup_name[kPathRoom];
// The old file's attributes, or none for a new name.
bool old_exists = false;
std::uint16_t old_attributes = 0;

// The new file of a replace that has not ended, for EndForBreak.
FileHandle pending_file = kNoFile;
const char* pending_name = nullptr;
FileHandle holding_file = kNoFile;
const char* holding_name = nullptr;

bool Fail(ReplaceFailure* failure, ReplaceStep step, const SystemError& error,
          const char* attribute = nullptr) {
  failure->step = step;
  failure->error = error;
  failure->attribute = attribute;
  return false;
}

// NAME.EXT to NAME.<extension>, in the same directory; false when the
// name leaves no room.
bool NameBeside(const char* path, const char* extension, char* name) {
  std::size_t length = 0;
  std::size_t stem = 0;  // where the extension's dot is, or the end
  while (path[length] != '\0') {
    if (path[length] == '\\' || path[length] == '/' || path[length] == ':') stem = 0;
    if (path[length] == '.') stem = length;
    ++length;
    if (length + 5 > kPathRoom) return false;
  }
  if (stem == 0) stem = length;
  for (std::size_t i = 0; i < stem; ++i) name[i] = path[i];
  name[stem] = '.';
  for (std::size_t i = 0; i < 4; ++i) name[stem + 1 + i] = extension[i];
  return true;
}

SystemError Attributes(const char* name, std::uint16_t* attributes) {
  Registers registers;
  registers.ax = 0x4300;
  registers.dx = OffsetOf(name);
  const SystemError error = CallDosChecked(&registers);
  *attributes = registers.cx;
  return error;
}

SystemError SetAttributes(const char* name, std::uint16_t attributes) {
  Registers registers;
  registers.ax = 0x4301;
  registers.cx = attributes;
  registers.dx = OffsetOf(name);
  return CallDosChecked(&registers);
}

SystemError Rename(const char* from, const char* to) {
  Registers registers;
  registers.ax = 0x5600;
  registers.dx = OffsetOf(from);
  registers.di = OffsetOf(to);  // ES:DI, and ES is DS
  return CallDosChecked(&registers);
}

// Deletes `name`, after clearing its read-only attribute, which DOS
// would refuse the deletion for.
SystemError Delete(const char* name) {
  (void)SetAttributes(name, 0);
  Registers registers;
  registers.ax = 0x4100;
  registers.dx = OffsetOf(name);
  return CallDosChecked(&registers);
}

bool Exists(const char* name) {
  std::uint16_t attributes = 0;
  return !Failed(Attributes(name, &attributes));
}

// Says, on standard error, what became of a backup found at the start.
void SayPutBack(const char* path) {
  std::size_t size = 0;
  while (kProgramName[size] != '\0') ++size;
  WriteStandardError(kProgramName, size);
  WriteStandardError(": ", 2);
  size = 0;
  while (backup_name[size] != '\0') ++size;
  WriteStandardError(backup_name, size);
  constexpr char kMiddle[] =
      " was left by a run that did not end, with no file under its name: "
      "it is put back as ";
  WriteStandardError(kMiddle, sizeof kMiddle - 1);
  size = 0;
  while (path[size] != '\0') ++size;
  WriteStandardError(path, size);
  WriteStandardError("\n", 1);
}

// A backup beside the file is the old schedule of a run that did not end.
bool TakeCareOfBackup(const char* path, ReplaceFailure* failure) {
  if (!Exists(backup_name)) return true;
  if (Exists(path)) {
    // The new schedule is in place; the backup holds the one before it.
    return Fail(failure, ReplaceStep::kBackupKept, {}, backup_name);
  }
  if (const SystemError error = Rename(backup_name, path); Failed(error)) {
    return Fail(failure, ReplaceStep::kPutTheBackupBack, error, backup_name);
  }
  SayPutBack(path);
  return true;
}

}  // namespace

bool break_waits = false;

void SetNewFile(FileHandle file, const char* name) {
  pending_file = file;
  pending_name = name;
}

void SetHoldingFile(FileHandle file, const char* name) {
  holding_file = file;
  holding_name = name;
}

[[noreturn]] void EndForBreak() {
  // The calls that clean up must not end the run again.
  break_waits = true;
  if (pending_file != kNoFile) CloseHandle(pending_file);
  if (pending_name != nullptr) (void)Delete(pending_name);
  if (holding_file != kNoFile) CloseHandle(holding_file);
  if (holding_name != nullptr) (void)Delete(holding_name);
  EndRun(255);
}

bool BeginReplace(const char* path, Replacement* replacement, ReplaceFailure* failure) {
  const bool read_only_too = replacement->replace_read_only;
  *replacement = {};
  replacement->path = path;
  replacement->replace_read_only = read_only_too;
  if (!NameBeside(path, "$$N", new_name) || !NameBeside(path, "$$B", backup_name)) {
    return Fail(failure, ReplaceStep::kLookAtIt, {3, kDosError});
  }
  if (!TakeCareOfBackup(path, failure)) return false;
  const SystemError looked = Attributes(path, &old_attributes);
  old_exists = !Failed(looked);
  // File not found is a new name; any other failure is a failure to look.
  if (!old_exists && (looked.family != kDosError || looked.number != 2)) {
    return Fail(failure, ReplaceStep::kLookAtIt, looked);
  }
  if (old_exists && (old_attributes & kDirectory) != 0) {
    return Fail(failure, ReplaceStep::kIsDirectory, {});
  }
  if (old_exists && (old_attributes & kVolumeLabel) != 0) {
    return Fail(failure, ReplaceStep::kIsNotARegularFile, {});
  }
  if (old_exists && (old_attributes & kReadOnly) != 0 && !read_only_too) {
    return Fail(failure, ReplaceStep::kIsReadOnly, {});
  }
  Registers registers;
  registers.ax = 0x3C00;  // created, or emptied if a run left it
  registers.cx = 0;
  registers.dx = OffsetOf(new_name);
  if (const SystemError error = CallDosChecked(&registers); Failed(error)) {
    return Fail(failure, ReplaceStep::kMakeTheNewFile, error);
  }
  replacement->file = registers.ax;
  replacement->temporary = new_name;
  SetNewFile(replacement->file, new_name);
  return true;
}

bool WriteReplacement(Replacement* replacement, const char* bytes, std::size_t size,
                      ReplaceFailure* failure) {
  while (size > 0) {
    Registers registers;
    registers.ax = 0x4000;
    registers.bx = static_cast<std::uint16_t>(replacement->file);
    const std::uint16_t count = platform::dos::TransferCount(size);
    registers.cx = count;
    registers.dx = OffsetOf(bytes);
    if (const SystemError error = CallDosChecked(&registers); Failed(error)) {
      return Fail(failure, ReplaceStep::kWriteTheNewFile, error);
    }
    // DOS says a disk is full with a write of fewer bytes than asked.
    if (registers.ax < count) {
      return Fail(failure, ReplaceStep::kWriteTheNewFile, {kDiskFull, kOwnError});
    }
    bytes += registers.ax;
    size -= registers.ax;
  }
  return true;
}

ReplaceEnd FinishReplace(Replacement* replacement, ReplaceFailure* failure) {
  // Commit (AH=68h) came with DOS 3.30; before it, the close writes the
  // file's buffers and its directory entry.
  if (DosVersion() >= 0x031E) {
    Registers registers;
    registers.ax = 0x6800;
    registers.bx = static_cast<std::uint16_t>(replacement->file);
    if (const SystemError error = CallDosChecked(&registers); Failed(error)) {
      Fail(failure, ReplaceStep::kSyncTheNewFile, error);
      AbandonReplace(replacement);
      return ReplaceEnd::kFailed;
    }
  }
  Registers registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<std::uint16_t>(replacement->file);
  const SystemError closed = CallDosChecked(&registers);
  replacement->file = kNoFile;
  SetNewFile(kNoFile, new_name);
  if (Failed(closed)) {
    Fail(failure, ReplaceStep::kSyncTheNewFile, closed);
    AbandonReplace(replacement);
    return ReplaceEnd::kFailed;
  }
  // From here a break waits for the steps to end: each leaves a schedule
  // under the name, and the run ends after them.
  break_waits = true;
  if (old_exists) {
    if (const SystemError error = SetAttributes(new_name, old_attributes); Failed(error)) {
      Fail(failure, ReplaceStep::kGiveAttributes, error);
      AbandonReplace(replacement);
      return ReplaceEnd::kFailed;
    }
    if (const SystemError error = Rename(replacement->path, backup_name); Failed(error)) {
      Fail(failure, ReplaceStep::kKeepTheOldAside, error, backup_name);
      AbandonReplace(replacement);
      return ReplaceEnd::kFailed;
    }
  }
  if (const SystemError error = Rename(new_name, replacement->path); Failed(error)) {
    if (!old_exists) {
      Fail(failure, ReplaceStep::kRename, error);
      AbandonReplace(replacement);
      return ReplaceEnd::kFailed;
    }
    if (const SystemError back = Rename(backup_name, replacement->path); Failed(back)) {
      // Neither is under the name: both are kept, and the words name them.
      SetNewFile(kNoFile, nullptr);
      replacement->temporary = nullptr;
      Fail(failure, ReplaceStep::kOldLeftAside, error, backup_name);
      return ReplaceEnd::kFailed;
    }
    Fail(failure, ReplaceStep::kNewNotInPlace, error);
    AbandonReplace(replacement);
    return ReplaceEnd::kFailed;
  }
  SetNewFile(kNoFile, nullptr);
  replacement->temporary = nullptr;
  if (old_exists) {
    if (const SystemError error = Delete(backup_name); Failed(error)) {
      Fail(failure, ReplaceStep::kRemoveTheBackup, error, backup_name);
      return ReplaceEnd::kDoneButBackupKept;
    }
  }
  return ReplaceEnd::kDone;
}

void AbandonReplace(Replacement* replacement) {
  SetNewFile(kNoFile, nullptr);
  if (replacement->file != kNoFile) CloseHandle(replacement->file);
  replacement->file = kNoFile;
  if (replacement->temporary != nullptr) (void)Delete(replacement->temporary);
  replacement->temporary = nullptr;
}

}  // namespace writer_system
