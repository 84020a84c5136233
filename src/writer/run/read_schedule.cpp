// Reading a schedule into records: blocks of the text in, one line at a
// time through the parser, 19 bytes an event kept.
#include "writer/run/read_schedule.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "events/event_record.h"
#include "writer/form/schedule_line.h"

void FreeRecordBytes(RecordBytes* records) {
  std::free(records->bytes);
  *records = {};
}

namespace {

constexpr std::size_t kBlockSize = 65536;
// The first room for records; it grows by half each time after, so that
// what is held stays near what is used.
constexpr std::size_t kFirstCapacity = 64 * kEventRecordSize;

bool AppendRecord(RecordBytes* records, const EventRecord& record) {
  if (records->size + kEventRecordSize > records->capacity) {
    std::size_t capacity = records->capacity == 0 ? kFirstCapacity : records->capacity;
    capacity += capacity / 2;
    if (capacity < records->capacity) return false;  // no size_t holds it
    void* grown = std::realloc(records->bytes, capacity);
    if (grown == nullptr) return false;
    records->bytes = static_cast<char*>(grown);
    records->capacity = capacity;
  }
  std::memcpy(records->bytes + records->size, &record, kEventRecordSize);
  records->size += kEventRecordSize;
  return true;
}

struct Reading {
  std::FILE* messages;
  std::string_view program;
  RecordBytes* records;
  std::size_t line_number = 0;
  std::size_t wrong_lines = 0;
};

void Say(const Reading& reading, const std::string& message) {
  (void)std::fprintf(reading.messages, "%.*s: %s\n", static_cast<int>(reading.program.size()),
                     reading.program.data(), message.c_str());
}

void WrongLine(Reading* reading, const std::string& what) {
  ++reading->wrong_lines;
  // Nothing will be written now: the records need not be kept.
  FreeRecordBytes(reading->records);
  if (reading->wrong_lines <= kReportedWrongLines) {
    Say(*reading, "line " + std::to_string(reading->line_number) + ": " + what);
  }
}

// Says how many wrong lines were not reported one by one.
void CountTheRest(const Reading& reading) {
  if (reading.wrong_lines <= kReportedWrongLines) return;
  Say(reading, std::to_string(reading.wrong_lines - kReportedWrongLines) +
                   " more wrong lines, not shown one by one");
}

// Parses one line and keeps its record; false when there is no memory for
// it, which has been said.
bool TakeLine(Reading* reading, std::string_view line) {
  ++reading->line_number;
  const ScheduleLine parsed = ParseScheduleLine(line);
  switch (parsed.kind) {
    case ScheduleLineKind::kNothing: break;
    case ScheduleLineKind::kEvent:
      if (reading->wrong_lines == 0 && !AppendRecord(reading->records, parsed.record)) {
        CountTheRest(*reading);
        Say(*reading, "out of memory for the records of " +
                          std::to_string(reading->records->size / kEventRecordSize + 1) +
                          " events: nothing written");
        FreeRecordBytes(reading->records);
        return false;
      }
      break;
    case ScheduleLineKind::kError: WrongLine(reading, parsed.error); break;
  }
  return true;
}

// Editors that save UTF-8 may put a byte-order mark first, which is no part
// of the schedule; one that saves UTF-16 makes a file of other bytes
// altogether, which no line of it would say plainly. Returns how many bytes
// to skip, or false after saying that the text is UTF-16.
bool TakeByteOrderMark(const Reading& reading, std::string_view start, std::size_t* skipped) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  *skipped = start.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
  const std::string_view mark = start.substr(*skipped, 2);
  if (mark != "\xFF\xFE" && mark != "\xFE\xFF") return true;
  Say(reading,
      "the schedule is UTF-16 text (it begins with a byte-order mark): save it as ASCII or UTF-8");
  return false;
}

// Buffers of the reading, kept out of the stack: a block of the text, and
// the start of a line that goes on in the next block.
char block[kBlockSize];
char pending[kLongestScheduleLine];

}  // namespace

ScheduleReading ReadScheduleRecords(std::FILE* schedule, std::string_view shown_name,
                                    std::FILE* messages, std::string_view program,
                                    RecordBytes* records) {
  Reading reading{messages, program, records};
  std::size_t pending_size = 0;
  bool first_block = true;
  while (true) {
    const std::size_t got = std::fread(block, 1, sizeof block, schedule);
    if (got < sizeof block && std::ferror(schedule) != 0) {
      Say(reading, "reading " + std::string(shown_name) + ": " + std::strerror(errno));
      FreeRecordBytes(records);
      return ScheduleReading::kReadFailed;
    }
    std::size_t at = 0;
    if (first_block && !TakeByteOrderMark(reading, std::string_view(block, got), &at)) {
      return ScheduleReading::kWrongText;
    }
    first_block = false;
    while (at < got) {
      const void* const line_feed = std::memchr(block + at, '\n', got - at);
      const std::size_t end =
          line_feed == nullptr
              ? got
              : static_cast<std::size_t>(static_cast<const char*>(line_feed) - block);
      const std::size_t piece = end - at;
      if (pending_size + piece > kLongestScheduleLine) {
        // Said whatever came before: the line that ends the reading is
        // always shown.
        FreeRecordBytes(records);
        CountTheRest(reading);
        Say(reading, "line " + std::to_string(reading.line_number + 1) + ": longer than " +
                         std::to_string(kLongestScheduleLine) +
                         " bytes: the schedule is read no further");
        return ScheduleReading::kWrongText;
      }
      bool taken = true;
      if (line_feed != nullptr && pending_size == 0) {
        taken = TakeLine(&reading, std::string_view(block + at, piece));
      } else {
        std::memcpy(pending + pending_size, block + at, piece);
        pending_size += piece;
        if (line_feed != nullptr) {
          taken = TakeLine(&reading, std::string_view(pending, pending_size));
          pending_size = 0;
        }
      }
      if (!taken) return ScheduleReading::kOutOfMemory;
      at = end + (line_feed != nullptr ? 1 : 0);
    }
    if (got < sizeof block) break;
  }
  if (pending_size > 0 && !TakeLine(&reading, std::string_view(pending, pending_size))) {
    return ScheduleReading::kOutOfMemory;
  }
  CountTheRest(reading);
  return reading.wrong_lines > 0 ? ScheduleReading::kWrongText : ScheduleReading::kRead;
}
