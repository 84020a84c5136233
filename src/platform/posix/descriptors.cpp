// Keeping the program's own descriptors clear of 0, 1 and 2.
#include "platform/posix/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::posix {

int MoveAboveStandardDescriptors(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

}  // namespace platform::posix
