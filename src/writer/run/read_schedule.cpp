// Reading a schedule into records: blocks of the text in, one line at a
// time through the parser, each record given to the store.
#include "writer/run/read_schedule.h"

#include <string_view>

#include "events/event_record.h"
#include "writer/form/begins_with.h"
#include "writer/form/listing_warnings.h"
#include "writer/form/records_as_text.h"
#include "writer/form/schedule_line.h"
#include "writer/run/say.h"

namespace {

using writer_system::kLongestScheduleLine;
using writer_system::kTextBlockSize;

struct Reading {
  RecordStore* records;
  const char* name;  // the schedule's, for its messages (nullptr: standard input)
  bool warn;
  DumpOrigin* origin;
  std::size_t line_number = 0;
  std::size_t wrong_lines = 0;
  std::size_t warnings = 0;
};

// Says what the listing cannot show of the record of a right line.
void Warn(Reading* reading, const EventRecord& record) {
  for (const ListingWarning warning : kListingWarnings) {
    if (!HasListingWarning(record, warning)) continue;
    if (++reading->warnings > kReportedWarnings) continue;
    MessageText what;
    AppendListingWarning(&what, record, warning);
    Message message;
    BeginMessage(&message);
    PutLinePlace(&message, reading->name, reading->line_number);
    Put(&message, "warning: ");
    Put(&message, TextOf(what));
    EndMessage(&message);
  }
}

// Says how many warnings were not given one by one.
void CountTheOtherWarnings(const Reading& reading) {
  if (reading.warnings <= kReportedWarnings) return;
  Message message;
  BeginMessage(&message);
  const std::size_t rest = reading.warnings - kReportedWarnings;
  PutNumber(&message, rest);
  Put(&message, rest == 1 ? " more warning, not shown" : " more warnings, not shown one by one");
  EndMessage(&message);
}

void WrongLine(Reading* reading, const MessageText& what) {
  ++reading->wrong_lines;
  // Nothing will be written now: the records need not be kept.
  DropRecords(reading->records);
  if (reading->wrong_lines > kReportedWrongLines) return;
  Message message;
  BeginMessage(&message);
  PutLinePlace(&message, reading->name, reading->line_number);
  Put(&message, TextOf(what));
  EndMessage(&message);
}

// Says how many wrong lines were not reported one by one.
void CountTheRest(const Reading& reading) {
  if (reading.wrong_lines <= kReportedWrongLines) return;
  Message message;
  BeginMessage(&message);
  PutNumber(&message, reading.wrong_lines - kReportedWrongLines);
  Put(&message, " more wrong lines, not shown one by one");
  EndMessage(&message);
}

// Parses one line and keeps its record; false when there is no memory for
// it, which has been said.
bool TakeLine(Reading* reading, std::string_view line) {
  ++reading->line_number;
  const ScheduleLine parsed = ParseScheduleLine(line);
  switch (parsed.kind) {
    case ScheduleLineKind::kNothing:
      if (reading->origin != nullptr) (void)ReadDumpOrigin(line, reading->origin);
      break;
    case ScheduleLineKind::kEvent:
      if (reading->warn) Warn(reading, parsed.record);
      if (reading->wrong_lines == 0 && !KeepRecord(reading->records, parsed.record)) {
        CountTheRest(*reading);
        Message message;
        BeginMessage(&message);
        Put(&message, "out of memory for the records of ");
        PutNumber(&message, reading->records->count);
        Put(&message, " events: nothing written");
        EndMessage(&message);
        DropRecords(reading->records);
        return false;
      }
      break;
    case ScheduleLineKind::kError: WrongLine(reading, parsed.error); break;
  }
  return true;
}

// Editors that save UTF-8 may put a byte-order mark first, which is no part
// of the schedule; one that saves UTF-16 or UTF-32 makes a file of other
// bytes altogether, which no line of it would say plainly. Returns how many
// bytes to skip, or false after saying which encoding the text is in.
bool TakeByteOrderMark(std::string_view start, std::size_t* skipped) {
  using namespace std::string_view_literals;
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  // UTF-32's little-endian mark begins as UTF-16's does: it comes first.
  struct Mark {
    std::string_view bytes;
    std::string_view encoding;
  };
  constexpr Mark kOtherMarks[] = {
      {"\xFF\xFE\0\0"sv, "UTF-32"},
      {"\0\0\xFE\xFF"sv, "UTF-32"},
      {"\xFF\xFE"sv, "UTF-16"},
      {"\xFE\xFF"sv, "UTF-16"},
  };
  *skipped = BeginsWith(start, kUtf8Mark) ? kUtf8Mark.size() : 0;
  const std::string_view rest(start.data() + *skipped, start.size() - *skipped);
  for (const Mark& mark : kOtherMarks) {
    if (!BeginsWith(rest, mark.bytes)) continue;
    Message message;
    BeginMessage(&message);
    Put(&message, "the schedule is ");
    Put(&message, mark.encoding);
    Put(&message, " text (it begins with a byte-order mark): save it as ASCII or UTF-8");
    EndMessage(&message);
    return false;
  }
  return true;
}

// Fills `block` from `schedule`, to its end or to the end of the file.
writer_system::SystemError FillBlock(writer_system::FileHandle schedule, char* block,
                                     std::size_t* got) {
  *got = 0;
  while (*got < kTextBlockSize) {
    std::size_t read = 0;
    const writer_system::SystemError error =
        writer_system::ReadBytes(schedule, block + *got, kTextBlockSize - *got, &read);
    if (writer_system::Failed(error)) return error;
    if (read == 0) break;
    *got += read;
  }
  return {};
}

// Buffers of the reading, kept out of the stack: a block of the text, and
// the start of a line that goes on in the next block, with room for the CR
// of its end.
char block[kTextBlockSize];
char pending[kLongestScheduleLine + 1];

}  // namespace

ScheduleReading ReadScheduleRecords(writer_system::FileHandle schedule, const char* name,
                                    RecordStore* records, bool warn, DumpOrigin* origin) {
  Reading reading{records, name, warn, origin};
  std::size_t pending_size = 0;
  bool first_block = true;
  bool begins_as_a_record = false;
  while (true) {
    std::size_t got = 0;
    if (const writer_system::SystemError error = FillBlock(schedule, block, &got);
        writer_system::Failed(error)) {
      SayReadFailure(name, error);
      DropRecords(records);
      return ScheduleReading::kReadFailed;
    }
    std::size_t at = 0;
    if (first_block && !TakeByteOrderMark(std::string_view(block, got), &at)) {
      DropRecords(records);
      return ScheduleReading::kWrongText;
    }
    if (first_block) begins_as_a_record = LooksLikeAnEventRecord(std::string_view(block, got));
    first_block = false;
    while (at < got) {
      const std::size_t line_feed = std::string_view(block + at, got - at).find('\n');
      const bool line_ends = line_feed != std::string_view::npos;
      const std::size_t end = line_ends ? at + line_feed : got;
      const std::size_t piece = end - at;
      // The line's end is not counted: LF, or the CR of a CR LF (which may
      // be the last byte so far, its LF still to come).
      const bool ends_in_cr = piece > 0 ? block[end - 1] == '\r'
                                        : pending_size > 0 && pending[pending_size - 1] == '\r';
      if (pending_size + piece - (ends_in_cr ? 1 : 0) > kLongestScheduleLine) {
        // Said whatever came before: the line that ends the reading is
        // always shown.
        DropRecords(records);
        CountTheRest(reading);
        Message message;
        BeginMessage(&message);
        PutLinePlace(&message, name, reading.line_number + 1);
        Put(&message, "longer than ");
        PutNumber(&message, kLongestScheduleLine);
        Put(&message, " bytes: the schedule is read no further");
        EndMessage(&message);
        return ScheduleReading::kWrongText;
      }
      bool taken = true;
      if (line_ends && pending_size == 0) {
        taken = TakeLine(&reading, std::string_view(block + at, piece));
      } else {
        for (std::size_t i = 0; i < piece; ++i) pending[pending_size + i] = block[at + i];
        pending_size += piece;
        if (line_ends) {
          taken = TakeLine(&reading, std::string_view(pending, pending_size));
          pending_size = 0;
        }
      }
      if (!taken) return ScheduleReading::kOutOfMemory;
      at = end + (line_ends ? 1 : 0);
    }
    if (got < kTextBlockSize) break;
  }
  if (pending_size > 0 && !TakeLine(&reading, std::string_view(pending, pending_size))) {
    return ScheduleReading::kOutOfMemory;
  }
  CountTheRest(reading);
  CountTheOtherWarnings(reading);
  if (reading.wrong_lines > 0) {
    return begins_as_a_record ? ScheduleReading::kEventRecords : ScheduleReading::kWrongText;
  }
  return ScheduleReading::kRead;
}
