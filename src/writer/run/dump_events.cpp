// quorvel-make-events --dump: records in, schedule text out, a block at a
// time.
#include "writer/run/dump_events.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "events/event_record.h"
#include "writer/form/dump_line.h"

namespace {

// Whole records a read; the text of as many lines fits in the output block.
constexpr std::size_t kRecordsPerRead = 3449;  // 65531 bytes

void Say(std::FILE* messages, std::string_view program, const std::string& message) {
  (void)std::fprintf(messages, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                     message.c_str());
}

char records[kRecordsPerRead * kEventRecordSize];
char lines[kRecordsPerRead * kLongestFormattedLine];

bool WriteAll(std::FILE* text, const char* bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, text) == size;
}

}  // namespace

Dump DumpEventFile(std::FILE* events, std::string_view shown_name, std::FILE* text,
                   std::FILE* messages, std::string_view program) {
  const auto write_failed = [&] {
    Say(messages, program, std::string("writing standard output: ") + std::strerror(errno));
    return Dump::kWriteFailed;
  };
  if (!WriteAll(text, kFormattedHeading.data(), kFormattedHeading.size())) return write_failed();
  unsigned long long offset = 0;  // of the first byte of `records`
  while (true) {
    const std::size_t got = std::fread(records, 1, sizeof records, events);
    if (got < sizeof records && std::ferror(events) != 0) {
      Say(messages, program, "reading " + std::string(shown_name) + ": " + std::strerror(errno));
      return Dump::kReadFailed;
    }
    const std::size_t whole = got / kEventRecordSize;
    std::size_t size = 0;
    for (std::size_t i = 0; i < whole; ++i) {
      EventRecord record;
      std::memcpy(&record, records + i * kEventRecordSize, kEventRecordSize);
      size += FormatScheduleLine(record, lines + size);
    }
    if (!WriteAll(text, lines, size)) return write_failed();
    offset += whole * kEventRecordSize;
    // fread gives less than it was asked for only at the end of the file.
    if (got < sizeof records) {
      if (std::fflush(text) != 0) return write_failed();
      const std::size_t rest = got - whole * kEventRecordSize;
      if (rest == 0) return Dump::kDone;
      Say(messages, program,
          std::string(shown_name) + " ends in a partial record: " + std::to_string(rest) +
              (rest == 1 ? " byte" : " bytes") + " at offset " + std::to_string(offset) +
              ", not in the text (a record has " + std::to_string(kEventRecordSize) + ")");
      return Dump::kPartialRecord;
    }
  }
}
