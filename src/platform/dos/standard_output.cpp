// Standard output: handle 1, as the user has redirected it.
#include <cstdint>

#include "platform/dos/dos_calls.h"
#include "platform/dos/io_call.h"
#include "platform/os.h"

namespace platform::os {

namespace {

constexpr std::uint16_t kStandardOutput = 1;
constexpr std::uint16_t kIsCharacterDevice = 0x80;  // IOCTL 0's device word

}  // namespace

CallResult QueryStandardOutput(bool* is_character_device) {
  // CON, NUL and PRN are character devices; a file on a disk is not. A
  // closed handle 1 fails here with 6 (invalid handle).
  dos::Registers registers;
  registers.ax = 0x4400;
  registers.bx = kStandardOutput;
  CallResult result;
  result.code = dos::CallDosForIo(&registers);
  if (result.code == kIoOk) *is_character_device = (registers.dx & kIsCharacterDevice) != 0;
  return result;
}

CallResult WriteSome(const char* bytes, std::size_t size, bool /*to_character_device*/) {
  // DOS reports a full disk only as fewer bytes written; the shared rule
  // makes that 101 on a file and goes on writing on a device.
  dos::Registers registers;
  registers.ax = 0x4000;
  registers.bx = kStandardOutput;
  registers.cx = dos::TransferCount(size);
  registers.dx = dos::OffsetOf(bytes);
  CallResult result;
  result.code = dos::CallDosForIo(&registers);
  if (result.code == kIoOk) result.count = registers.ax;
  return result;
}

}  // namespace platform::os
