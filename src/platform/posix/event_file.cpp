// File access for the event file: the primitives under the shared open,
// read-ahead, end test and close.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/error_codes.h"

namespace platform::os {

namespace {

// Records are small and many; 64 KiB a read keeps the reads few.
char read_ahead_block[std::size_t{64} * 1024];

// A name as the shared open passes it, with its zero byte.
using PathBuffer = char[kMaxNameLength + 1];

int OpenEventFile(const char* path) {
  // For reading only, which is all the program does with the file: any
  // file this user may read is listed, whoever may write it (the host
  // system's own user, a read-only mount, a backup's copy). Closing a
  // descriptor that cannot write sends watchers of the file no
  // IN_CLOSE_WRITE, and a FIFO's writer's close is seen, so that its last
  // read ends. A directory, which such an open would take, is refused as
  // the host system's open refuses it.
  struct stat status;
  if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  return open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
}

int DescriptorOf(NativeFile file) { return static_cast<int>(file); }

}  // namespace

std::span<char> ReadAheadBlock() { return read_ahead_block; }

CallResult OpenToRead(const char* path, NativeFile* file) {
  // The host system's "\" is "/" here.
  PathBuffer native_path;
  std::size_t length = 0;
  for (; path[length] != '\0'; ++length)
    native_path[length] = path[length] == '\\' ? '/' : path[length];
  native_path[length] = '\0';

  int fd = OpenEventFile(native_path);
  if (fd == -1) return posix::FailedCall(errno);
  fd = posix::MoveAboveStandardDescriptors(fd);
  if (fd == -1) return posix::FailedCall(errno);
  *file = fd;
  return {};
}

CallResult ReadSome(NativeFile file, char* bytes, std::size_t capacity) {
  const ssize_t got = read(DescriptorOf(file), bytes, capacity);
  if (got == -1) return posix::FailedCall(errno);
  return {.count = static_cast<std::size_t>(got)};
}

CallResult QuerySize(NativeFile file, std::uint64_t* size) {
  struct stat status;
  if (fstat(DescriptorOf(file), &status) != 0) return posix::FailedCall(errno);
  *size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : kNoSize;
  return {};
}

IoCode Close(NativeFile file) {
  // Not made again on EINTR: the descriptor is released all the same, and
  // a second close could close a descriptor opened since.
  if (close(DescriptorOf(file)) == -1 && errno != EINTR) return posix::CodeFromErrno(errno);
  return kIoOk;
}

}  // namespace platform::os
