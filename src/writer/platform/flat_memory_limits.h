// The sizes that memory sets for the record writer on the systems whose
// memory is flat, POSIX and Windows (DOS's, in one 64 KiB segment, are its
// folder's writer_limits.h): the portable code's buffers are of these
// sizes, fixed, whatever the schedule.
#pragma once

#include <cstddef>

namespace writer_system {

// The longest line a schedule may hold, its line end not counted. A longer
// one is refused and ends the reading: a text that long is not a schedule.
inline constexpr std::size_t kLongestScheduleLine = 65536;
// Bytes of a schedule's text read at a time: four times a block of records'
// lines, so that -o makes fewer calls for them than --dump does.
inline constexpr std::size_t kTextBlockSize = 262144;
// Records read at a time by --dump, and written at a time to a new file.
inline constexpr std::size_t kRecordsPerBlock = 3449;  // 65531 bytes

// Text of --dump's lines written at a time: a block of records' lines of
// the longest (160 bytes each).
inline constexpr std::size_t kDumpTextSize = kRecordsPerBlock * 160;
// Bytes of a file read at a time for its digest (-o onto a file dumped).
inline constexpr std::size_t kDigestBlockSize = 65536;
// The longest full name that a dump records.
inline constexpr std::size_t kLongestOriginPath = 4096;
// --edit runs an editor.
inline constexpr bool kEditorRuns = true;

}  // namespace writer_system
