// Process start-up and exit, the break request, and the environment.
#include "platform/platform.h"

#include <cstdint>

#include "platform/dos/dos_calls.h"
#include "platform/dos/vectors.h"
#include "platform/environment_entry.h"

namespace platform {

namespace {

// Where the PSP keeps the segment of the environment block, which DOS
// keeps under 32 KiB; a block without its closing zero bytes ends there.
constexpr std::uint16_t kEnvironmentSegmentOffset = 0x2C;
constexpr std::uint16_t kEnvironmentLimit = 0x8000;

// The block is in a segment of its own, out of reach of near pointers, so
// the entry that matched is copied here; it lives until the process ends.
// Entries longer than this are cut, which no value a ShortText can hold
// ever is.
constexpr std::uint16_t kEntryCapacity = 512;
char matched_entry[kEntryCapacity];

}  // namespace

void StartProcess() { dos::TakeOverBreakAndDeviceErrors(); }

bool BreakRequested() { return quorvel_break_recorded != 0; }

void EndProcess(int status) {
  dos::RestoreVectors();
  dos::Registers registers;
  registers.ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF));
  dos::CallDos(&registers);
  __builtin_unreachable();
}

std::string_view LookUpEnvironment(std::string_view name) {
  // A block of "NAME=value" entries, each ending in a zero byte, the last
  // followed by another. A parent's EXEC may pass any names, in any case.
  const std::uint16_t segment = dos::PeekWord(dos::ProgramSegment(), kEnvironmentSegmentOffset);
  if (segment == 0) return {};
  std::uint16_t offset = 0;
  while (offset < kEnvironmentLimit && dos::PeekByte(segment, offset) != 0) {
    std::uint16_t length = 0;
    for (char byte; offset < kEnvironmentLimit &&
                    (byte = static_cast<char>(dos::PeekByte(segment, offset))) != 0;
         ++offset) {
      if (length < kEntryCapacity) matched_entry[length++] = byte;
    }
    ++offset;  // past the entry's zero byte
    std::string_view value;
    if (EntryNamed(std::string_view(matched_entry, length), name, &value)) return value;
  }
  return {};
}

}  // namespace platform

// The start-up routine calls this if the program's entry ever returns.
extern "C" [[noreturn]] void QuorvelEndAfterMain(int status) { platform::EndProcess(status); }
