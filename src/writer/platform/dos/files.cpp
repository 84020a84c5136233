// The record writer's files on DOS: handles through INT 21h, which pass
// bytes unchanged; the console told from other devices by IOCTL; a file
// known by the full name DOS makes of it.
#include <cstdint>

#include <string_view>

#include "platform/dos/dos_calls.h"
#include "platform/platform.h"
#include "writer/platform/dos/dos_writer.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

namespace {

using platform::dos::OffsetOf;
using platform::dos::Registers;

// The schedule's name as OpenToRead was given it, for IsSameFile.
const char* opened_name = nullptr;

// IOCTL 4400h: the device word. Bit 7 is a character device; of those,
// bit 0 the console's input and bit 1 its output.
bool IsConsole(FileHandle handle, std::uint16_t bit) {
  Registers registers;
  registers.ax = 0x4400;
  registers.bx = static_cast<std::uint16_t>(handle);
  if (Failed(CallDosChecked(&registers))) return false;
  return (registers.dx & 0x80) != 0 && (registers.dx & bit) != 0;
}

SystemError WriteAll(FileHandle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    Registers registers;
    registers.ax = 0x4000;
    registers.bx = static_cast<std::uint16_t>(handle);
    registers.cx = platform::dos::TransferCount(size);
    registers.dx = OffsetOf(bytes);
    if (const SystemError error = CallDosChecked(&registers); Failed(error)) return error;
    // DOS reports a full disk as a write of fewer bytes, at the end none.
    if (registers.ax == 0) return {kDiskFull, kOwnError};
    bytes += registers.ax;
    size -= registers.ax;
  }
  return {};
}

// INT 21h AH=60h: the full name DOS makes of `name` (drive, directories
// from the root, upper case), into 128 bytes.
bool FullName(const char* name, char* full) {
  Registers registers;
  registers.ax = 0x6000;
  registers.si = OffsetOf(name);
  registers.di = OffsetOf(full);
  return !Failed(CallDosChecked(&registers));
}

}  // namespace

void CloseHandle(FileHandle file) {
  Registers registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<std::uint16_t>(file);
  (void)CallDosChecked(&registers);
}

FileHandle StandardInput() { return 0; }

SystemError OpenToRead(const char* name, FileHandle* file) {
  // Reading only, compatibility sharing: a read-only file opens too.
  Registers registers;
  registers.ax = 0x3D00;
  registers.dx = OffsetOf(name);
  if (const SystemError error = CallDosChecked(&registers); Failed(error)) return error;
  *file = registers.ax;
  opened_name = name;
  return {};
}

SystemError ReadBytes(FileHandle file, char* bytes, std::size_t room, std::size_t* got) {
  Registers registers;
  registers.ax = 0x3F00;
  registers.bx = static_cast<std::uint16_t>(file);
  registers.cx = platform::dos::TransferCount(room);
  registers.dx = OffsetOf(bytes);
  if (const SystemError error = CallDosChecked(&registers); Failed(error)) return error;
  *got = registers.ax;
  return {};
}

void CloseFile(FileHandle file) { CloseHandle(file); }

bool StandardOutputIsATerminal() { return IsConsole(1, 0x02); }

bool StandardInputIsATerminal() { return IsConsole(0, 0x01); }

// Handles pass bytes as they are.
void UseBinaryStandardOutput() {}

SystemError WriteStandardOutput(const char* bytes, std::size_t size) {
  return WriteAll(1, bytes, size);
}

void WriteStandardError(const char* bytes, std::size_t size) {
  // The console takes LF alone as a line feed without the return.
  for (std::size_t start = 0, i = 0; i <= size; ++i) {
    if (i < size && bytes[i] != '\n') continue;
    (void)WriteAll(2, bytes + start, i - start);
    if (i < size) (void)WriteAll(2, "\r\n", 2);
    start = i + 1;
  }
}

namespace {

// The holding file's name, which DOS makes (AH=5Ah) in the directory that
// TEMP names, or else the current one, for its removal: the directory, a
// backslash, and the 13 bytes DOS adds.
char holding_name[128 + 1 + 13];

}  // namespace

SystemError MakeHoldingFile(FileHandle* file) {
  const std::string_view directory = platform::LookUpEnvironment("TEMP");
  std::size_t length = 0;
  if (directory.size() <= 128) {
    for (const char c : directory) holding_name[length++] = c;
  }
  if (length > 0 && holding_name[length - 1] != '\\') holding_name[length++] = '\\';
  holding_name[length] = '\0';
  Registers registers;
  registers.ax = 0x5A00;
  registers.cx = 0;
  registers.dx = OffsetOf(holding_name);
  if (const SystemError error = CallDosChecked(&registers); Failed(error)) return error;
  *file = registers.ax;
  SetHoldingFile(*file, holding_name);
  return {};
}

SystemError WriteHoldingFile(FileHandle file, const char* bytes, std::size_t size) {
  // DOS says a disk is full with a write of fewer bytes than asked.
  while (size > 0) {
    Registers registers;
    const std::uint16_t count = platform::dos::TransferCount(size);
    registers.ax = 0x4000;
    registers.bx = static_cast<std::uint16_t>(file);
    registers.cx = count;
    registers.dx = OffsetOf(bytes);
    if (const SystemError error = CallDosChecked(&registers); Failed(error)) return error;
    if (registers.ax < count) return {kDiskFull, kOwnError};
    bytes += count;
    size -= count;
  }
  return {};
}

SystemError RewindHoldingFile(FileHandle file) {
  Registers registers;
  registers.ax = 0x4200;
  registers.bx = static_cast<std::uint16_t>(file);
  return CallDosChecked(&registers);
}

void DropHoldingFile(FileHandle file) {
  CloseHandle(file);
  Registers registers;
  registers.ax = 0x4100;
  registers.dx = OffsetOf(holding_name);
  (void)CallDosChecked(&registers);
  SetHoldingFile(kNoFile, nullptr);
}

Sameness IsSameFile(FileHandle, const char* path, SystemError*) {
  // Standard input is never a name that -o could give.
  if (opened_name == nullptr) return Sameness::kDifferent;
  char read[128];
  char named[128];
  if (!FullName(opened_name, read) || !FullName(path, named)) return Sameness::kDifferent;
  for (std::size_t i = 0; i < sizeof read; ++i) {
    if (read[i] != named[i]) return Sameness::kDifferent;
    if (read[i] == '\0') return Sameness::kSame;
  }
  return Sameness::kSame;
}

bool HoldsBytes(const char* path) {
  Registers registers;
  registers.ax = 0x3D00;
  registers.dx = OffsetOf(path);
  if (Failed(CallDosChecked(&registers))) return false;
  const FileHandle file = registers.ax;
  registers = {};
  registers.ax = 0x4202;  // to the end: the size in DX:AX
  registers.bx = static_cast<std::uint16_t>(file);
  const bool holds =
      !Failed(CallDosChecked(&registers)) && (registers.ax != 0 || registers.dx != 0);
  CloseHandle(file);
  return holds;
}

// DOS's own full name of a file (INT 21h function 60h, from DOS 3.0): the
// drive, the directories from the root, in capitals, as the dump records
// it. The file must exist (function 43h): 60h names a missing one too.
bool AbsolutePath(const char* name, char* path, std::size_t room, std::size_t* size) {
  Registers registers;
  registers.ax = 0x4300;
  registers.dx = OffsetOf(name);
  if (Failed(CallDosChecked(&registers))) return false;
  char full[128] = {};
  registers = {};
  registers.ax = 0x6000;
  registers.si = OffsetOf(name);
  registers.di = OffsetOf(full);
  if (Failed(CallDosChecked(&registers))) return false;
  std::size_t length = 0;
  while (length < sizeof full && full[length] != '\0') ++length;
  if (length == sizeof full || length > room) return false;
  for (std::size_t i = 0; i < length; ++i) path[i] = full[i];
  *size = length;
  return true;
}

}  // namespace writer_system
