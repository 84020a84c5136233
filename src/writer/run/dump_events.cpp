// quorvel-make-events --dump: records in, schedule text out, a block at a
// time.
#include "writer/run/dump_events.h"

#include <cstddef>
#include <cstring>

#include "events/event_record.h"
#include "writer/form/dump_line.h"
#include "writer/run/say.h"

namespace {

using writer_system::kRecordsPerBlock;

// Whole records a read; the text of as many lines, and the heading, fit in
// the output block.
char records[kRecordsPerBlock * kEventRecordSize];
char lines[kFormattedHeading.size() + kRecordsPerBlock * kLongestFormattedLine];

// Fills `records` from `events`, to its end or to the end of the file.
writer_system::SystemError FillBlock(writer_system::FileHandle events, std::size_t* got) {
  *got = 0;
  while (*got < sizeof records) {
    std::size_t read = 0;
    const writer_system::SystemError error =
        writer_system::ReadBytes(events, records + *got, sizeof records - *got, &read);
    if (writer_system::Failed(error)) return error;
    if (read == 0) break;
    *got += read;
  }
  return {};
}

bool WriteLines(std::size_t size) {
  const writer_system::SystemError error = writer_system::WriteStandardOutput(lines, size);
  if (!writer_system::Failed(error)) return true;
  SayFailure("writing standard output", error);
  return false;
}

}  // namespace

Dump DumpEventFile(writer_system::FileHandle events, const char* name) {
  // The heading goes out with the first block's lines.
  std::size_t size = kFormattedHeading.size();
  for (std::size_t i = 0; i < size; ++i) lines[i] = kFormattedHeading[i];
  unsigned long long offset = 0;  // of the first byte of `records`
  while (true) {
    std::size_t got = 0;
    if (const writer_system::SystemError error = FillBlock(events, &got);
        writer_system::Failed(error)) {
      // What was made of the file so far is handed over first.
      (void)writer_system::WriteStandardOutput(lines, size);
      Message message;
      BeginMessage(&message);
      Put(&message, "reading ");
      PutFileName(&message, name);
      Put(&message, ": ");
      PutSystemError(&message, error);
      EndMessage(&message);
      return Dump::kReadFailed;
    }
    const std::size_t whole = got / kEventRecordSize;
    for (std::size_t i = 0; i < whole; ++i) {
      EventRecord record;
      std::memcpy(&record, records + i * kEventRecordSize, kEventRecordSize);
      size += FormatScheduleLine(record, lines + size);
    }
    if (!WriteLines(size)) return Dump::kWriteFailed;
    size = 0;
    offset += whole * kEventRecordSize;
    if (got < sizeof records) {
      const std::size_t rest = got - whole * kEventRecordSize;
      if (rest == 0) return Dump::kDone;
      Message message;
      BeginMessage(&message);
      PutFileName(&message, name);
      Put(&message, " ends in a partial record: ");
      PutNumber(&message, rest);
      Put(&message, rest == 1 ? " byte" : " bytes");
      Put(&message, " at offset ");
      PutNumber(&message, offset);
      Put(&message, ", not in the text (a record has ");
      PutNumber(&message, kEventRecordSize);
      Put(&message, ")");
      EndMessage(&message);
      return Dump::kPartialRecord;
    }
  }
}
