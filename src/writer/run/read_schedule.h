// Reading a whole schedule, line by line, into the records it stands for,
// in fixed buffers: a block of the text, and the start of a line that goes
// on in the next block.
#pragma once

#include <cstddef>

#include "writer/platform/writer_system.h"
#include "writer/run/record_store.h"

// Wrong lines reported one by one; the rest are counted in one message.
constexpr std::size_t kReportedWrongLines = 5;

enum class ScheduleReading {
  kRead,         // every line is right
  kWrongText,    // a wrong line, a line too long, UTF-16 or UTF-32: said
  kReadFailed,   // the system failed a read: said
  kOutOfMemory,  // said
};

// Reads `schedule` to its end, or to its first line that is too long (see
// writer_system::kLongestScheduleLine), and gives the records of its lines
// to `records` while they are all right (after a wrong line nothing more is
// kept, and what was is dropped). `name` is the schedule's name as a read
// error shows it (nullptr: standard input). A UTF-8 byte-order mark first
// is skipped.
ScheduleReading ReadScheduleRecords(writer_system::FileHandle schedule, const char* name,
                                    RecordStore* records);
