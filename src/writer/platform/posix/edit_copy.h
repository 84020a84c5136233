// The private copy of --edit on POSIX, as the signal handler knows it.
#pragma once

namespace writer_system {

// Removes the copy when it is as it was written, else says that it was
// kept; safe in a signal handler.
void CleanUpEditCopy();

}  // namespace writer_system
