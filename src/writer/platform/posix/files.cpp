// The record writer's files on POSIX: descriptors read and written as they
// are, a terminal told by isatty, a file known by its device and inode.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "writer/platform/writer_system.h"

namespace writer_system {

namespace {

SystemError LastError() { return {errno, 0}; }

}  // namespace

FileHandle StandardInput() { return STDIN_FILENO; }

bool IsNoSuchFile(const SystemError& error) { return error.number == ENOENT; }

SystemError OpenToRead(const char* name, FileHandle* file) {
  const int descriptor = open(name, O_RDONLY | O_CLOEXEC);
  if (descriptor == -1) return LastError();
  *file = descriptor;
  return {};
}

SystemError ReadBytes(FileHandle file, char* bytes, std::size_t room, std::size_t* got) {
  while (true) {
    const ssize_t read_bytes = read(static_cast<int>(file), bytes, room);
    if (read_bytes >= 0) {
      *got = static_cast<std::size_t>(read_bytes);
      return {};
    }
    if (errno != EINTR) return LastError();
  }
}

void CloseFile(FileHandle file) { (void)close(static_cast<int>(file)); }

bool AbsolutePath(const char* name, char* path, std::size_t room, std::size_t* size) {
  char resolved[PATH_MAX];
  if (realpath(name, resolved) == nullptr) return false;
  std::size_t length = 0;
  while (resolved[length] != '\0') ++length;
  if (length > room) return false;
  for (std::size_t i = 0; i < length; ++i) path[i] = resolved[i];
  *size = length;
  return true;
}

bool StandardOutputIsATerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StandardInputIsATerminal() { return isatty(STDIN_FILENO) == 1; }

void UseBinaryStandardOutput() {}

namespace {

SystemError WriteAll(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, bytes, size);
    if (written == -1 && errno == EINTR) continue;
    if (written == -1) return LastError();
    if (written == 0) return {EIO, 0};
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace

SystemError WriteStandardOutput(const char* bytes, std::size_t size) {
  return WriteAll(STDOUT_FILENO, bytes, size);
}

void WriteStandardError(const char* bytes, std::size_t size) {
  (void)WriteAll(STDERR_FILENO, bytes, size);
}

SystemError MakeHoldingFile(FileHandle* file) {
  // In the temporary directory, unlinked at once: nothing else sees it,
  // and it goes with the process however the run ends.
  const char* const variable = getenv("TMPDIR");
  const std::string_view directory = variable == nullptr || variable[0] == '\0' ? "/tmp" : variable;
  constexpr char kStem[] = "/quorvel-make-events-XXXXXX";
  char name[4096];
  const std::size_t length = std::min(directory.size(), sizeof name - sizeof kStem);
  for (std::size_t i = 0; i < length; ++i) name[i] = directory[i];
  for (std::size_t i = 0; i < sizeof kStem; ++i) name[length + i] = kStem[i];
  const int descriptor = mkostemp(name, O_CLOEXEC);
  if (descriptor == -1) return LastError();
  (void)unlink(name);
  *file = descriptor;
  return {};
}

SystemError WriteHoldingFile(FileHandle file, const char* bytes, std::size_t size) {
  return WriteAll(static_cast<int>(file), bytes, size);
}

SystemError RewindHoldingFile(FileHandle file) {
  return lseek(static_cast<int>(file), 0, SEEK_SET) == 0 ? SystemError{} : LastError();
}

void DropHoldingFile(FileHandle file) { (void)close(static_cast<int>(file)); }

Sameness IsSameFile(FileHandle file, const char* path, SystemError* error) {
  struct stat read_file {};
  struct stat named {};
  if (fstat(static_cast<int>(file), &read_file) != 0) {
    *error = LastError();
    return Sameness::kUnknown;
  }
  return stat(path, &named) == 0 && read_file.st_dev == named.st_dev &&
                 read_file.st_ino == named.st_ino
             ? Sameness::kSame
             : Sameness::kDifferent;
}

bool HoldsBytes(const char* path) {
  struct stat named {};
  return stat(path, &named) == 0 && named.st_size > 0;
}

}  // namespace writer_system
