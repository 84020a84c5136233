// What the Windows layer's files share: the families of its error
// numbers, and the new file of a replace as the console's handler knows it.
#pragma once

namespace writer_system {

// SystemError's families: the C library's errno, or GetLastError's codes.
inline constexpr int kCLibraryError = 0;
inline constexpr int kSystemError = 1;

// The new file of a replace that has not ended, or none.
void SetNewFile(void* handle);
// Marks that file to be removed when its handle closes.
void MarkNewFileForRemoval();

}  // namespace writer_system
