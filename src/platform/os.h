// The primitives each operating system supplies to the shared rules of
// this folder: one call each, with the system's error turned into an
// IoCode. None of them retries, loops or buffers; platform.h's shared
// operations do that, the same way on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace platform::os {

// What one call came to.
struct CallResult {
  IoCode code = kIoOk;
  std::size_t count = 0;  // the bytes a read or a write moved
  // A signal cut the call short before it did anything: it may be made
  // again, and is, until a break is requested. `code` is then the
  // interruption's own code, which a break request makes moot.
  bool interrupted = false;
};

// The size of a file that has none to reach: a pipe, a device.
inline constexpr std::uint64_t kNoSize = UINT64_MAX;

// The read-ahead block: records are small and many, so the event file is
// read a block at a time. Its size is each system's own.
std::span<char> ReadAheadBlock();

// Opens the existing file `path` for reading only, sharing it so that the
// host system can go on writing it meanwhile: any file this user may read
// opens, and a directory does not. The handle is only ever read.
// `path` is at most kMaxNameLength characters, ends in a zero byte and
// holds no other, and uses "\" as its separator.
CallResult OpenToRead(const char* path, NativeFile* file);
// One read of up to `capacity` bytes. A count of 0 with kIoOk is the end
// of the input. Less than asked for is used as it comes.
CallResult ReadSome(NativeFile file, char* bytes, std::size_t capacity);
// The file's size in bytes, or kNoSize when it has none.
CallResult QuerySize(NativeFile file, std::uint64_t* size);
// Not made again when interrupted: the handle is released all the same.
IoCode Close(NativeFile file);

// What standard output is; a failure when it is closed or missing.
CallResult QueryStandardOutput(bool* is_character_device);
// One write to standard output. `to_character_device` is what
// QueryStandardOutput found: some errors mean different things on a file
// and on a device (no space is a full disk, or a printer out of paper).
CallResult WriteSome(const char* bytes, std::size_t size, bool to_character_device);

}  // namespace platform::os
