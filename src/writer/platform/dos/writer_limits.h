// The sizes that memory sets for the record writer on DOS: the program,
// its buffers and its stack share one 64 KiB segment, so each buffer is a
// few KiB, and the line limit is far below the other systems'.
#pragma once

#include <cstddef>

namespace writer_system {

// The longest line a schedule may hold, its line end not counted. A longer
// one is refused and ends the reading: a text that long is not a schedule.
inline constexpr std::size_t kLongestScheduleLine = 512;
// Bytes of a schedule's text read at a time.
inline constexpr std::size_t kTextBlockSize = 2048;
// Records read at a time by --dump, and written at a time to a new file.
inline constexpr std::size_t kRecordsPerBlock = 48;  // 912 bytes
// Records held in memory for standard output: past this many, they wait in
// a holding file instead, so 1 KiB is enough.
inline constexpr std::size_t kHeldRecordBytes = 1024;

// Text of --dump's lines written at a time: many lines of the usual few
// dozen bytes, and at least one of the longest.
inline constexpr std::size_t kDumpTextSize = 1024;
// Bytes of a file read at a time for its digest (-o onto a file dumped).
inline constexpr std::size_t kDigestBlockSize = 512;
// The longest full name that a dump records: DOS's own (function 60h)
// are at most 128 bytes.
inline constexpr std::size_t kLongestOriginPath = 128;
// DOS runs no editor for --edit here: the option is refused.
inline constexpr bool kEditorRuns = false;

}  // namespace writer_system
