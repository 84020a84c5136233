// The event file over each system's primitives: the checks on its name,
// the read-ahead block, the end test and the close.
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/os.h"
#include "platform/retry.h"

namespace platform {

namespace {

// One read into the block, which then holds `count` bytes from its start.
// It is made only once every byte of the block before has been delivered.
IoCode FillReadAhead(FileHandle* file, std::span<char> block) {
  const os::CallResult read =
      RetryAfterSignal([&] { return os::ReadSome(file->native, block.data(), block.size()); });
  file->before_block += file->ahead_end;
  file->ahead_next = 0;
  file->ahead_end = read.code == kIoOk ? read.count : 0;
  if (read.code != kIoOk) return read.code;
  return read.count == 0 ? kIoShortRead : kIoOk;
}

// The rest of ReadRecord, for a record that the block read last does not
// hold whole. Kept out of line, so that the read of every other record is
// a test and a move.
[[gnu::noinline]] IoCode ReadRecordAcrossBlocks(FileHandle* file, std::span<char> block,
                                                char* bytes, std::size_t size) {
  // A read may deliver less than the block (a pipe, a slow device), and
  // that is used as it comes: waiting for a whole block would hold back
  // records that have arrived.
  std::size_t got = 0;
  while (got < size) {
    if (file->ahead_next == file->ahead_end) {
      const IoCode code = FillReadAhead(file, block);
      if (code != kIoOk) return code;
    }
    const std::size_t taken = std::min(size - got, file->ahead_end - file->ahead_next);
    std::memcpy(bytes + got, block.data() + file->ahead_next, taken);
    file->ahead_next += taken;
    got += taken;
  }
  return kIoOk;
}

}  // namespace

IoCode OpenExistingFile(std::string_view name, FileHandle* file) {
  // A name that does not fit is never cut, and a zero byte would end it
  // early: either way the file opened would not be the one named.
  if (name.empty() || name.size() > kMaxNameLength) return kIoFileNotFound;
  char path[kMaxNameLength + 1];
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\0') return kIoFileNotFound;
    path[i] = name[i];
  }
  path[name.size()] = '\0';

  NativeFile native = kNoNativeFile;
  const os::CallResult opened = RetryAfterSignal([&] { return os::OpenToRead(path, &native); });
  if (opened.code != kIoOk) return opened.code;
  *file = FileHandle{};
  file->native = native;
  return kIoOk;
}

IoCode ReadRecord(FileHandle* file, void* buffer, std::size_t size) {
  const std::span<char> block = os::ReadAheadBlock();
  // Most records lie wholly inside the block read last.
  if (file->ahead_end - file->ahead_next >= size) [[likely]] {
    std::memcpy(buffer, block.data() + file->ahead_next, size);
    file->ahead_next += size;
    return kIoOk;
  }
  return ReadRecordAcrossBlocks(file, block, static_cast<char*>(buffer), size);
}

bool AtEndOfFile(FileHandle* file) {
  // The position is the count of bytes delivered, whatever has been read
  // ahead; the size is asked for again only when the position has reached
  // the size known so far. A pipe or a device has no size to reach.
  const std::uint64_t position = DeliveredBytes(*file);
  if (position < file->known_size) return false;
  std::uint64_t size = 0;
  const os::CallResult sized = RetryAfterSignal([&] { return os::QuerySize(file->native, &size); });
  if (sized.code != kIoOk) return false;
  file->known_size = size;
  return position >= size;
}

IoCode CloseFile(FileHandle* file) {
  const NativeFile native = file->native;
  file->native = kNoNativeFile;
  return os::Close(native);
}

}  // namespace platform
