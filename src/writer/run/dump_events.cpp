// quorvel-make-events --dump: records in, schedule text out, a block at a
// time.
#include "writer/run/dump_events.h"

#include <cstddef>
#include <cstring>

#include "events/event_record.h"
#include "writer/form/dump_line.h"
#include "writer/form/dump_origin.h"
#include "writer/form/sha256.h"
#include "writer/run/say.h"

namespace {

using writer_system::kRecordsPerBlock;

// Whole records a read; their lines go out whenever the output block may
// not hold one more, and at the end of each read.
char records[kRecordsPerBlock * kEventRecordSize];
char lines[kFormattedHeading.size() + writer_system::kDumpTextSize];
static_assert(writer_system::kDumpTextSize >= kLongestFormattedLine);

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

// The digest of the bytes read, and the line that records it.
Sha256 digest;
char origin_path[kLongestOriginPath];
char origin_line[kLongestDumpOriginLine];

// The origin line of the file `name`, once all of it has been read;
// nothing where its absolute path cannot be had.
bool WriteOrigin(const char* name) {
  char hex[kSha256HexSize];
  FinishSha256(&digest, hex);
  std::size_t path_size = 0;
  if (name == nullptr ||
      !writer_system::AbsolutePath(name, origin_path, sizeof origin_path, &path_size)) {
    return true;
  }
  const std::size_t size = FormatDumpOrigin({origin_path, path_size}, hex, origin_line);
  const writer_system::SystemError error = writer_system::WriteStandardOutput(origin_line, size);
  if (!writer_system::Failed(error)) return true;
  SayFailure("writing standard output", error);
  return false;
}

bool WriteLines(std::size_t size) {
  const writer_system::SystemError error = writer_system::WriteStandardOutput(lines, size);
  if (!writer_system::Failed(error)) return true;
  SayFailure("writing standard output", error);
  return false;
}

}  // namespace

void SayPartialRecord(const char* name, unsigned long long rest, unsigned long long offset) {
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
}

Dump DumpEventFile(writer_system::FileHandle events, const char* name) {
  // The heading goes out with the first block's lines.
  std::size_t size = kFormattedHeading.size();
  for (std::size_t i = 0; i < size; ++i) lines[i] = kFormattedHeading[i];
  unsigned long long offset = 0;  // of the first byte of `records`
  StartSha256(&digest);
  while (true) {
    std::size_t got = 0;
    if (const writer_system::SystemError error = FillBlock(events, &got);
        writer_system::Failed(error)) {
      // What was made of the file so far is handed over first.
      (void)writer_system::WriteStandardOutput(lines, size);
      SayReadFailure(name, error);
      return Dump::kReadFailed;
    }
    AddToSha256(&digest, records, got);
    const std::size_t whole = got / kEventRecordSize;
    for (std::size_t i = 0; i < whole; ++i) {
      EventRecord record;
      std::memcpy(&record, records + i * kEventRecordSize, kEventRecordSize);
      if (size + kLongestFormattedLine > sizeof lines) {
        if (!WriteLines(size)) return Dump::kWriteFailed;
        size = 0;
      }
      size += FormatScheduleLine(record, lines + size);
    }
    if (!WriteLines(size)) return Dump::kWriteFailed;
    size = 0;
    offset += whole * kEventRecordSize;
    if (got < sizeof records) {
      const std::size_t rest = got - whole * kEventRecordSize;
      if (!WriteOrigin(name)) return Dump::kWriteFailed;
      if (rest == 0) return Dump::kDone;
      SayPartialRecord(name, rest, offset);
      return Dump::kPartialRecord;
    }
  }
}
