// Keeping the program's own descriptors clear of 0, 1 and 2.
#pragma once

namespace platform::posix {

// A descriptor the program opens for itself must never take the place of a
// closed standard descriptor: the table written to descriptor 1 would land
// in it. Moves `fd` to 3 or above (close-on-exec) and returns the new one,
// or -1 when that fails; `fd` itself is closed either way when it moved.
int MoveAboveStandardDescriptors(int fd);

}  // namespace platform::posix
