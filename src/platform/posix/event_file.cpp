// File access for the event file: open, read whole records, the end test
// and close.
#include "platform/platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/posix/descriptors.h"
#include "platform/posix/error_codes.h"

namespace platform {

namespace {

// The host system's names are at most 255 characters.
constexpr std::size_t kMaxNameLength = 255;
using PathBuffer = char[kMaxNameLength + 1];

int OpenReadWrite(const char* path) {
  // Read and write access, as the host system opens its own files, though
  // nothing is ever written; never O_CREAT or O_TRUNC.
  int fd;
  do fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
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

// Records are small and many: the file is read in large blocks and records
// are taken from the block. There is one event file open at a time.
constexpr std::size_t kReadAheadSize = std::size_t{64} * 1024;

struct ReadAhead {
  char bytes[kReadAheadSize];
  std::size_t next;  // the first byte not yet delivered
  std::size_t end;   // the end of the bytes read
};

ReadAhead read_ahead;

// Reads the next block. A read may deliver less than asked for (a pipe, a
// slow device) and that is used as it comes: waiting for a whole block
// would hold back records that have arrived. Only the end of the file
// before a whole record makes a short record.
IoCode FillReadAhead(FileHandle* file) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(file->native), read_ahead.bytes, kReadAheadSize);
    if (n > 0) {
      read_ahead.next = 0;
      read_ahead.end = static_cast<std::size_t>(n);
      return kIoOk;
    }
    if (n == 0) return kIoShortRead;
    if (errno == EINTR && !BreakRequested()) continue;
    return posix::CodeFromErrno(errno);
  }
}

}  // namespace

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
  read_ahead.next = read_ahead.end = 0;
  return kIoOk;
}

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
      code = FillReadAhead(file);
      if (code != kIoOk) break;
    }
    const std::size_t taken = std::min(size - got, read_ahead.end - read_ahead.next);
    std::memcpy(bytes + got, read_ahead.bytes + read_ahead.next, taken);
    read_ahead.next += taken;
    got += taken;
  }
  file->position += got;
  return code;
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
