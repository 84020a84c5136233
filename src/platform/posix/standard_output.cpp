// Standard output: descriptor 1, as the user has redirected it.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os.h"
#include "platform/posix/error_codes.h"

namespace platform::os {

CallResult QueryStandardOutput(bool* is_character_device) {
  struct stat status;
  if (fstat(STDOUT_FILENO, &status) != 0) return posix::FailedCall(errno);
  *is_character_device = S_ISCHR(status.st_mode);
  return {};
}

CallResult WriteSome(const char* bytes, std::size_t size, bool to_character_device) {
  const ssize_t written = write(STDOUT_FILENO, bytes, size);
  if (written == -1) return posix::FailedWrite(errno, to_character_device);
  return {.count = static_cast<std::size_t>(written)};
}

}  // namespace platform::os
