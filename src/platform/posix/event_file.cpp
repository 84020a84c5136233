// File access for the event file: open, the block reads, the end test and
// close.
#include "platform/platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/descriptors.h"
#include "platform/posix/error_codes.h"
#include "platform/read_ahead.h"

namespace platform {

namespace {

// The host system's names are at most 255 characters.
constexpr std::size_t kMaxNameLength = 255;
using PathBuffer = char[kMaxNameLength + 1];

int OpenReadWrite(const char* path) {
  // Read and write access, as the host system opens its own files, though
  // nothing is ever written; never O_CREAT or O_TRUNC. A FIFO is opened for
  // reading only: as a writer of it, the program would never see its real
  // writer's close, and the read at the end would wait for ever.
  struct stat status;
  const bool fifo = stat(path, &status) == 0 && S_ISFIFO(status.st_mode);
  const int access = fifo ? O_RDONLY : O_RDWR;
  int fd;
  do fd = open(path, access | O_NOCTTY | O_CLOEXEC);
  while (fd == -1 && errno == EINTR && !BreakRequested());
  return fd;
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
  return OpenReadWrite(match);
}

}  // namespace

IoCode ReadBlock(FileHandle* file, char* bytes, std::size_t capacity, std::size_t* got) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(file->native), bytes, capacity);
    if (n > 0) {
      *got = static_cast<std::size_t>(n);
      return kIoOk;
    }
    if (n == 0) return kIoShortRead;
    if (errno == EINTR && !BreakRequested()) continue;
    return posix::CodeFromErrno(errno);
  }
}

IoCode OpenExistingFile(std::string_view name, FileHandle* file) {
  if (name.empty()) return posix::CodeFromErrno(ENOENT);
  if (name.size() > kMaxNameLength) return posix::CodeFromErrno(ENAMETOOLONG);
  PathBuffer path;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A zero byte would end the path early and name another file.
    if (name[i] == '\0') return posix::CodeFromErrno(ENOENT);
    path[i] = name[i] == '\\' ? '/' : name[i];
  }
  path[name.size()] = '\0';

  int fd = OpenReadWrite(path);
  if (fd == -1 && errno == ENOENT) fd = OpenCaseInsensitiveMatch(path);
  if (fd == -1) return posix::CodeFromErrno(errno);
  fd = posix::MoveAboveStandardDescriptors(fd);
  if (fd == -1) return posix::CodeFromErrno(errno);

  *file = FileHandle{};
  file->native = fd;
  ResetReadAhead();
  return kIoOk;
}

bool AtEndOfFile(FileHandle* file) {
  // The position is the count of bytes delivered, whatever has been read
  // ahead; the size is asked for again only when the position has reached
  // the size known so far.
  if (file->position < file->known_size) return false;
  struct stat status;
  if (posix::QueryStatus(static_cast<int>(file->native), &status) != 0) return false;
  // A pipe or a device has no size to reach.
  if (!S_ISREG(status.st_mode)) return false;
  file->known_size = static_cast<std::uint64_t>(status.st_size);
  return file->position >= file->known_size;
}

IoCode CloseFile(FileHandle* file) {
  const int fd = static_cast<int>(file->native);
  file->native = -1;
  // Not retried on EINTR: the descriptor is released all the same.
  if (close(fd) == -1 && errno != EINTR) return posix::CodeFromErrno(errno);
  return kIoOk;
}

}  // namespace platform
