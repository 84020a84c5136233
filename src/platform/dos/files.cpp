// File access: DOS handles, through INT 21h.
#include <cstdint>

#include "platform/dos/dos_calls.h"
#include "platform/dos/vectors.h"
#include "platform/os.h"

namespace platform::os {

namespace {

// A few KiB: the program, its data and its stack share one 64 KiB segment.
constexpr std::size_t kReadAheadSize = 8 * 1024;
char read_ahead_block[kReadAheadSize];

constexpr std::uint16_t kOpenReadWriteCompatibility = 0x3D02;

// AH=42h moves the file pointer by CX:DX from the start (0), the current
// position (1) or the end (2), and answers the new position in DX:AX.
CallResult Seek(NativeFile file, std::uint8_t origin, std::uint32_t distance,
                std::uint32_t* position) {
  dos::Registers registers;
  registers.ax = static_cast<std::uint16_t>(0x4200 | origin);
  registers.bx = static_cast<std::uint16_t>(file);
  registers.cx = static_cast<std::uint16_t>(distance >> 16);
  registers.dx = static_cast<std::uint16_t>(distance);
  CallResult result;
  result.code = dos::CallDosForIo(&registers);
  if (result.code == kIoOk)
    *position = static_cast<std::uint32_t>(registers.dx) << 16 | registers.ax;
  return result;
}

}  // namespace

std::span<char> ReadAheadBlock() { return read_ahead_block; }

CallResult OpenForReadWrite(const char* path, NativeFile* file) {
  // Read and write, compatibility sharing: a read-only file fails here.
  dos::Registers registers;
  registers.ax = kOpenReadWriteCompatibility;
  registers.dx = dos::OffsetOf(path);
  CallResult result;
  result.code = dos::CallDosForIo(&registers);
  if (result.code == kIoOk) *file = registers.ax;
  return result;
}

CallResult ReadSome(NativeFile file, char* bytes, std::size_t capacity) {
  dos::Registers registers;
  registers.ax = 0x3F00;
  registers.bx = static_cast<std::uint16_t>(file);
  registers.cx = static_cast<std::uint16_t>(capacity < kReadAheadSize ? capacity : kReadAheadSize);
  registers.dx = dos::OffsetOf(bytes);
  CallResult result;
  result.code = dos::CallDosForIo(&registers);
  if (result.code == kIoOk) result.count = registers.ax;
  return result;
}

CallResult QuerySize(NativeFile file, std::uint64_t* size) {
  // DOS tells the size only by moving to the end, so the position is
  // taken first and put back after.
  std::uint32_t position = 0;
  std::uint32_t end = 0;
  CallResult result = Seek(file, 1, 0, &position);
  if (result.code != kIoOk) return result;
  result = Seek(file, 2, 0, &end);
  if (result.code != kIoOk) return result;
  std::uint32_t back = 0;
  result = Seek(file, 0, position, &back);
  if (result.code == kIoOk) *size = end;
  return result;
}

IoCode Close(NativeFile file) {
  dos::Registers registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<std::uint16_t>(file);
  return dos::CallDosForIo(&registers);
}

}  // namespace platform::os
