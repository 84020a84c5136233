// Reading a whole schedule, line by line, into the records it stands for,
// with memory bounded by the records rather than by the text.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// The longest line a schedule may hold, its line end not counted. A longer
// one is refused and ends the reading: a text that long is not a schedule.
constexpr std::size_t kLongestScheduleLine = 65536;
// Wrong lines reported one by one; the rest are counted in one message.
constexpr std::size_t kReportedWrongLines = 5;

// The records, in memory that is asked for with checked allocation and
// grows with them.
struct RecordBytes {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
};
void FreeRecordBytes(RecordBytes* records);

enum class ScheduleReading {
  kRead,         // every line is right
  kWrongText,    // a wrong line, a line too long, or UTF-16: said on `messages`
  kReadFailed,   // the system failed a read: said on `messages`
  kOutOfMemory,  // said on `messages`
};

// Reads `schedule` to its end, or to its first line that is too long, and
// appends the records of its lines to `records`, once they are all right
// (after a wrong line nothing more is kept). Messages go to `messages`, each
// beginning with `program` and ": "; `shown_name` is the schedule's name as
// a read error shows it. A UTF-8 byte-order mark first is skipped.
ScheduleReading ReadScheduleRecords(std::FILE* schedule, std::string_view shown_name,
                                    std::FILE* messages, std::string_view program,
                                    RecordBytes* records);
