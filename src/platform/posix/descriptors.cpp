// Keeping the program's own descriptors clear of 0, 1 and 2.
#include "platform/posix/descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform::posix {

int MoveAboveStandardDescriptors(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

int QueryStatus(int fd, struct stat* status) {
  // An interrupted status query says nothing about the descriptor: taken as
  // a failure it would end the run at the binding of standard output, or
  // miss the end of the event file and report a short record.
  int result;
  do result = fstat(fd, status);
  while (result == -1 && errno == EINTR && !BreakRequested());
  return result;
}

}  // namespace platform::posix
