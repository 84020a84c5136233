// Reading a whole schedule, line by line, into the records it stands for,
// in fixed buffers: a block of the text, and the start of a line that goes
// on in the next block.
#pragma once

#include <cstddef>

#include "writer/form/dump_origin.h"
#include "writer/platform/writer_system.h"
#include "writer/run/record_store.h"

// Wrong lines reported one by one; the rest are counted in one message.
constexpr std::size_t kReportedWrongLines = 5;
// Warnings too.
constexpr std::size_t kReportedWarnings = 5;

enum class ScheduleReading {
  kRead,          // every line is right
  kWrongText,     // a wrong line, a line too long, UTF-16 or UTF-32: said
  kEventRecords,  // wrong lines, said, of a text that begins as an event record
  kReadFailed,    // the system failed a read: said
  kOutOfMemory,   // said
};

// Reads `schedule` to its end, or to its first line that is too long (see
// writer_system::kLongestScheduleLine), and gives the records of its lines
// to `records` while they are all right (after a wrong line nothing more is
// kept, and what was is dropped). `name` is the schedule's name as its
// messages show it (nullptr: standard input). A UTF-8 byte-order mark first
// is skipped.
// With `warn`, the values that the listing cannot show as they are
// (listing_warnings.h) are said too, as warnings, a handful one by one and
// the rest counted; they stop nothing. With `origin`, the last line of a
// dump's origin in the text (dump_origin.h) is read into it.
ScheduleReading ReadScheduleRecords(writer_system::FileHandle schedule, const char* name,
                                    RecordStore* records, bool warn = false,
                                    DumpOrigin* origin = nullptr);
