// Reading the event file in large blocks. Records are small and many, so
// the file is read 64 KiB at a time and records are taken from the block.
// The block and ReadFile are shared by the platforms; each one's file
// access supplies the reads themselves. There is one event file open at a
// time.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace platform {

// One read of up to `capacity` bytes of `file` into `bytes`: kIoOk with
// *got above 0, kIoShortRead at the end of the file, or the failure's code.
// A read may deliver less than asked for (a pipe, a slow device) and that
// is used as it comes: waiting for a whole block would hold back records
// that have arrived. Defined by each platform's file access.
IoCode ReadBlock(FileHandle* file, char* bytes, std::size_t capacity, std::size_t* got);

// Forgets what was read ahead; called when the event file is opened.
void ResetReadAhead();

}  // namespace platform
