// Standard output: descriptor 1, as the user has redirected it.
#include "platform/platform.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/descriptors.h"
#include "platform/posix/error_codes.h"

namespace platform {

namespace {

bool is_character_device = false;

IoCode WriteToFile(std::string_view bytes) {
  ssize_t written;
  do written = write(STDOUT_FILENO, bytes.data(), bytes.size());
  while (written == -1 && errno == EINTR && !BreakRequested());
  if (written == -1) return posix::CodeFromWriteErrno(errno, false);
  if (static_cast<std::size_t>(written) < bytes.size()) return kIoShortWrite;
  return kIoOk;
}

// A terminal or a printer may take part of a write; the rest is written
// after it. A write that takes nothing at all ends the hand-over.
IoCode WriteToCharacterDevice(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) return kIoOk;
    if (errno == EINTR && !BreakRequested()) continue;
    return posix::CodeFromWriteErrno(errno, true);
  }
  return kIoOk;
}

}  // namespace

IoCode BindStandardOutput(bool* character_device) {
  struct stat status;
  if (posix::QueryStatus(STDOUT_FILENO, &status) != 0) return posix::CodeFromErrno(errno);
  is_character_device = S_ISCHR(status.st_mode);
  *character_device = is_character_device;
  return kIoOk;
}

IoCode WriteStandardOutput(std::string_view bytes) {
  if (bytes.empty()) return kIoOk;
  return is_character_device ? WriteToCharacterDevice(bytes) : WriteToFile(bytes);
}

}  // namespace platform
