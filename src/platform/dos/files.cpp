// File access: DOS handles, through INT 21h.
#include <cstdint>

#include "platform/dos/dos_calls.h"
#include "platform/dos/io_call.h"
#include "platform/os.h"

namespace platform::os {

namespace {

// A few KiB: the program, its data and its stack share one 64 KiB segment.
char read_ahead_block[std::size_t{8} * 1024];

// AH=3Dh opens an existing file; AL=0 asks for reading only, in the
// compatibility sharing mode.
constexpr std::uint16_t kOpenReadOnlyCompatibility = 0x3D00;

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

// A size query moves the file pointer to the end and back. When moving it
// back fails, the pointer is left at the end, where a read would find
// nothing and an intact file would end with 100: the next call on the file
// moves it back first, and fails itself if that fails again.
struct MisplacedPointer {
  NativeFile file = kNoNativeFile;
  std::uint32_t position = 0;
};
MisplacedPointer misplaced;

CallResult PutPointerBack(NativeFile file) {
  if (misplaced.file != file) return {};
  std::uint32_t back = 0;
  const CallResult result = Seek(file, 0, misplaced.position, &back);
  if (result.code == kIoOk) misplaced.file = kNoNativeFile;
  return result;
}

}  // namespace

std::span<char> ReadAheadBlock() { return read_ahead_block; }

CallResult OpenToRead(const char* path, NativeFile* file) {
  // Reading is all the program does, so a file with the read-only
  // attribute opens too.
  dos::Registers registers;
  registers.ax = kOpenReadOnlyCompatibility;
  registers.dx = dos::OffsetOf(path);
  CallResult result;
  result.code = dos::CallDosForIo(&registers);
  if (result.code == kIoOk) *file = registers.ax;
  return result;
}

CallResult ReadSome(NativeFile file, char* bytes, std::size_t capacity) {
  if (const CallResult back = PutPointerBack(file); back.code != kIoOk) return back;
  dos::Registers registers;
  registers.ax = 0x3F00;
  registers.bx = static_cast<std::uint16_t>(file);
  registers.cx = dos::TransferCount(capacity);
  registers.dx = dos::OffsetOf(bytes);
  CallResult result;
  result.code = dos::CallDosForIo(&registers);
  if (result.code == kIoOk) result.count = registers.ax;
  return result;
}

CallResult QuerySize(NativeFile file, std::uint64_t* size) {
  // DOS tells the size only by moving to the end, so the position is
  // taken first and put back after.
  CallResult result = PutPointerBack(file);
  if (result.code != kIoOk) return result;
  std::uint32_t position = 0;
  std::uint32_t end = 0;
  result = Seek(file, 1, 0, &position);
  if (result.code != kIoOk) return result;
  result = Seek(file, 2, 0, &end);
  if (result.code != kIoOk) return result;
  std::uint32_t back = 0;
  result = Seek(file, 0, position, &back);
  if (result.code != kIoOk) {
    misplaced = {file, position};
    return result;
  }
  *size = end;
  return result;
}

IoCode Close(NativeFile file) {
  if (misplaced.file == file) misplaced.file = kNoNativeFile;
  dos::Registers registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<std::uint16_t>(file);
  return dos::CallDosForIo(&registers);
}

}  // namespace platform::os
