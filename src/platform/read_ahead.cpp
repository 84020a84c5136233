// ReadFile over the read-ahead block.
#include "platform/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t kReadAheadSize = std::size_t{64} * 1024;

struct ReadAhead {
  char bytes[kReadAheadSize];
  std::size_t next;  // the first byte not yet delivered
  std::size_t end;   // the end of the bytes read
};

ReadAhead read_ahead;

}  // namespace

void ResetReadAhead() { read_ahead.next = read_ahead.end = 0; }

IoCode ReadFile(FileHandle* file, void* buffer, std::size_t size) {
  // Most records lie wholly inside the block read last.
  if (read_ahead.end - read_ahead.next >= size) {
    std::memcpy(buffer, read_ahead.bytes + read_ahead.next, size);
    read_ahead.next += size;
    file->position += size;
    return kIoOk;
  }
  auto* bytes = static_cast<char*>(buffer);
  std::size_t got = 0;
  IoCode code = kIoOk;
  while (got < size) {
    if (read_ahead.next == read_ahead.end) {
      code = ReadBlock(file, read_ahead.bytes, kReadAheadSize, &read_ahead.end);
      read_ahead.next = 0;
      if (code != kIoOk) {
        read_ahead.end = 0;
        break;
      }
    }
    const std::size_t taken = std::min(size - got, read_ahead.end - read_ahead.next);
    std::memcpy(bytes + got, read_ahead.bytes + read_ahead.next, taken);
    read_ahead.next += taken;
    got += taken;
  }
  file->position += got;
  return code;
}

}  // namespace platform
