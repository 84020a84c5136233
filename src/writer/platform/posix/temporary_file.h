// The new file of a replace on POSIX, as the signal handler knows it: the
// one name it removes when a signal ends the run before the replace has.
#pragma once

namespace writer_system {

// Blocks or unblocks the signals whose handler removes the new file, so
// that making it, renaming it and forgetting it are each one step to them.
void BlockEndingSignals(bool blocked);

// The name to remove, in the directory open as `directory`, or nullptr
// for none; set and cleared with the signals blocked.
void SetTemporaryFile(int directory, const char* name);
// Removes the file set, if any; safe in a signal handler.
void RemoveTemporaryFile();

}  // namespace writer_system
