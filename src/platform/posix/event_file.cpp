// File access for the event file: the primitives under the shared open,
// read-ahead, end test and close.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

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
  // The answers are those of an open for reading and writing, as the host
  // system opens its own files: a file this user may not write (read-only,
  // or on a read-only mount) fails, and so does a directory. Yet the
  // descriptor only reads: nothing is ever written, and closing one that
  // could write would tell whoever watches the file (inotify's
  // IN_CLOSE_WRITE) that the schedule had changed. A FIFO is opened for
  // reading without asking: were the program a writer of its own input,
  // the real writer's close would never be seen and the last read would
  // wait for ever.
  struct stat status;
  const bool found = stat(path, &status) == 0;
  const bool is_fifo = found && S_ISFIFO(status.st_mode);
  if (!is_fifo) {
    if (found && S_ISDIR(status.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return -1;
  }
  return open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
}

bool EqualIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

// A host system running under an emulator may have written "EVENTS.RA".
// When the exact name is missing, the last component of `path` is matched
// without regard to ASCII case in its directory; of several matches the
// byte-wise smallest wins, so the choice never depends on directory order.
// Directory components are taken as they stand.
int OpenCaseInsensitiveMatch(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const std::size_t directory_length =
      slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
  const char* base = path + directory_length;

  PathBuffer directory;
  std::memcpy(directory, path, directory_length);
  directory[directory_length] = '\0';

  DIR* entries = opendir(directory_length == 0 ? "." : directory);
  if (entries == nullptr) return -1;
  PathBuffer best = "";
  while (const dirent* entry = readdir(entries)) {
    if (!EqualIgnoringAsciiCase(entry->d_name, base)) continue;
    if (best[0] == '\0' || std::strcmp(entry->d_name, best) < 0) {
      std::strcpy(best, entry->d_name);  // same length as base: it fits
    }
  }
  closedir(entries);
  if (best[0] == '\0') {
    errno = ENOENT;
    return -1;
  }
  PathBuffer match;
  std::memcpy(match, directory, directory_length);
  std::strcpy(match + directory_length, best);
  return OpenEventFile(match);
}

int DescriptorOf(NativeFile file) { return static_cast<int>(file); }

}  // namespace

std::span<char> ReadAheadBlock() { return read_ahead_block; }

CallResult OpenToReadIfWritable(const char* path, NativeFile* file) {
  // The host system's "\" is "/" here.
  PathBuffer native_path;
  std::size_t length = 0;
  for (; path[length] != '\0'; ++length)
    native_path[length] = path[length] == '\\' ? '/' : path[length];
  native_path[length] = '\0';

  int fd = OpenEventFile(native_path);
  if (fd == -1 && errno == ENOENT) fd = OpenCaseInsensitiveMatch(native_path);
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
