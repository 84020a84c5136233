// Small helpers around file descriptors.
#pragma once

struct stat;

namespace platform::posix {

// A descriptor the program opens for itself must never take the place of a
// closed standard descriptor: the table written to descriptor 1 would land
// in it. Moves `fd` to 3 or above (close-on-exec) and returns the new one,
// or -1 when that fails; `fd` itself is closed either way when it moved.
int MoveAboveStandardDescriptors(int fd);

// fstat, asked again when a signal interrupts it, until a break is
// requested. Returns what fstat returns, with errno as it left it.
int QueryStatus(int fd, struct stat* status);

}  // namespace platform::posix
