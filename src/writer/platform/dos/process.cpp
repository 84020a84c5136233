// The record writer's process on DOS: its command line from the PSP, the
// listing's start and end of a process (the vectors it takes over, Ctrl-C
// and device errors, put back at the exit), memory from one block in its
// segment, and the words for DOS's error numbers and device errors.
#include <cstdint>

#include "platform/dos/dos_calls.h"
#include "platform/dos/vectors.h"
#include "platform/platform.h"
#include "writer/platform/dos/dos_writer.h"
#include "writer/platform/writer_system.h"

int main(int argc, char** argv);

namespace writer_system {

const char kFurtherReading[] = "See README.TXT, which comes with this program.";
const char kProgramName[] = "MKEVENTS";

namespace {

using platform::dos::Registers;

// The command tail: a length byte at PSP offset 80h, then at most 127
// bytes ending in CR.
constexpr std::uint16_t kCommandTail = 0x80;
char command_tail[128];
// argv[0] and at most one argument in every two bytes of the tail.
char* arguments[66];
char program_name[] = "MKEVENTS";
char help_option[] = "--help";

int SplitCommandTail() {
  const std::uint16_t psp = platform::dos::ProgramSegment();
  std::uint8_t length = platform::dos::PeekByte(psp, kCommandTail);
  if (length > 126) length = 126;
  for (std::uint8_t i = 0; i < length; ++i) {
    command_tail[i] = static_cast<char>(platform::dos::PeekByte(psp, kCommandTail + 1 + i));
  }
  command_tail[length] = '\0';
  int count = 0;
  arguments[count++] = program_name;
  // DOS has no quoting: arguments are separated by blanks and tabs.
  for (std::uint8_t at = 0; at < length;) {
    if (command_tail[at] == ' ' || command_tail[at] == '\t' || command_tail[at] == '\r') {
      command_tail[at++] = '\0';
      continue;
    }
    arguments[count++] = command_tail + at;
    while (at < length && command_tail[at] != ' ' && command_tail[at] != '\t' &&
           command_tail[at] != '\r') {
      ++at;
    }
  }
  // "/?" is DOS's way to ask for the help; "/" is otherwise a separator
  // of a path, so no other option begins with it.
  for (int i = 1; i < count; ++i) {
    if (arguments[i][0] == '/' && arguments[i][1] == '?' && arguments[i][2] == '\0') {
      arguments[i] = help_option;
    }
  }
  arguments[count] = nullptr;
  return count;
}

// The one block of memory the portable code asks for (the records held
// for standard output): a fixed pool in the segment, grown in place.
alignas(4) char pool[kHeldRecordBytes];
bool pool_taken = false;

struct Words {
  int number;
  const char* text;
};

constexpr Words kDosWords[] = {
    {1, "invalid function"},
    {2, "file not found"},
    {3, "path not found"},
    {4, "too many open files"},
    {5, "access denied"},
    {6, "invalid handle"},
    {8, "not enough memory"},
    {15, "invalid drive"},
    {16, "the current directory cannot be removed"},
    {17, "not the same device"},
    {18, "no more files"},
    {32, "sharing violation"},
    {33, "lock violation"},
    {39, "disk full"},
    {80, "file exists"},
    {82, "cannot make the directory entry"},
};

constexpr Words kDeviceWords[] = {
    {0, "the disk is write-protected"},
    {1, "unknown unit"},
    {2, "the drive is not ready"},
    {3, "unknown command"},
    {4, "data error (CRC)"},
    {6, "seek error"},
    {7, "unknown media type"},
    {8, "sector not found"},
    {9, "the printer is out of paper"},
    {10, "write fault"},
    {11, "read fault"},
    {12, "general failure"},
    {15, "invalid disk change"},
};

std::size_t Copy(const char* words, char* text, std::size_t room) {
  std::size_t size = 0;
  while (size < room && words[size] != '\0') {
    text[size] = words[size];
    ++size;
  }
  return size;
}

template <std::size_t kCount>
const char* Find(const Words (&table)[kCount], int number) {
  for (const Words& words : table) {
    if (words.number == number) return words.text;
  }
  return nullptr;
}

}  // namespace

void PrepareProcess() { platform::StartProcess(); }

[[noreturn]] void EndRun(int status) { platform::EndProcess(status); }

SystemError CallDosChecked(Registers* registers) {
  quorvel_device_error_recorded = 0;
  platform::dos::CallDos(registers);
  if (quorvel_break_recorded != 0 && !break_waits) EndForBreak();
  if (!registers->carry) return {};
  if (quorvel_device_error_recorded != 0) {
    return {(quorvel_device_error_number & 0x1F) + 1, kDeviceError};
  }
  return {registers->ax, kDosError};
}

unsigned DosVersion() {
  Registers registers;
  registers.ax = 0x3000;
  platform::dos::CallDos(&registers);
  return static_cast<unsigned>((registers.ax & 0xFF) << 8 | registers.ax >> 8);
}

void* AllocateMemory(std::size_t size) {
  if (pool_taken || size > sizeof pool) return nullptr;
  pool_taken = true;
  return pool;
}

void* ResizeMemory(void* memory, std::size_t size) {
  if (memory == nullptr) return AllocateMemory(size);
  return size <= sizeof pool ? memory : nullptr;
}

// As free() takes it: the layer's interface is the same on every system.
// cppcheck-suppress constParameter
void FreeMemory(void* memory) {
  if (memory == pool) pool_taken = false;
}

std::size_t SystemErrorText(const SystemError& error, char* text, std::size_t room) {
  const char* words = nullptr;
  if (error.family == kDosError) words = Find(kDosWords, error.number);
  if (error.family == kDeviceError) words = Find(kDeviceWords, error.number - 1);
  if (error.family == kOwnError) {
    words = error.number == kDiskFull ? "disk full" : "not enough memory";
  }
  if (words != nullptr) return Copy(words, text, room);
  // A number without words of ours: DOS's own, as a number.
  std::size_t size =
      Copy(error.family == kDeviceError ? "device error " : "DOS error ", text, room);
  unsigned number =
      static_cast<unsigned>(error.family == kDeviceError ? error.number - 1 : error.number);
  char digits[6];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0 && size < room) text[size++] = digits[--count];
  return size;
}

}  // namespace writer_system

// The start-up routine calls main(); the writer's main takes the command
// line as argv, split from the PSP's command tail here. (A freestanding
// build gives main no special meaning, so the two are overloads.)
int main() {
  const int count = writer_system::SplitCommandTail();
  writer_system::EndRun(main(count, writer_system::arguments));
}
