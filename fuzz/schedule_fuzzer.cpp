// quorvel_schedule_fuzz: the record writer's two ways through the same
// bytes. Taken as an event file, they are dumped as text and written back,
// which must give their whole records again; taken as a schedule, they are
// read as the writer reads one, and what it says must hold no byte a
// terminal would act on, and the records it makes must come back from
// their own dump.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "writer/run/dump_events.h"
#include "events/event_record.h"
#include "writer/run/read_schedule.h"
#include "writer/form/schedule_line.h"

namespace {

constexpr char kProgram[] = "quorvel-make-events";

[[noreturn]] void Fail(const std::string& what) {
  (void)std::fprintf(stderr, "quorvel_schedule_fuzz: %s\n", what.c_str());
  std::abort();
}

// A stream that reads `bytes`; fmemopen takes no empty buffer everywhere.
std::FILE* ReadingFrom(std::string_view bytes) {
  if (bytes.empty()) return std::fopen("/dev/null", "rb");
  return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

// What was written to a stream of open_memstream's, once it is closed.
struct MemoryStream {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* stream = nullptr;
};

void Open(MemoryStream* written) {
  written->stream = open_memstream(&written->bytes, &written->size);
  if (written->stream == nullptr) Fail("open_memstream failed");
}

std::string Close(MemoryStream* written) {
  if (std::fclose(written->stream) != 0) Fail("closing a memory stream failed");
  std::string text(written->bytes, written->size);
  std::free(written->bytes);
  return text;
}

std::string Dumped(std::string_view events, std::string* messages, Dump* result) {
  std::FILE* in = ReadingFrom(events);
  if (in == nullptr) Fail("fmemopen failed");
  MemoryStream text;
  MemoryStream said;
  Open(&text);
  Open(&said);
  *result = DumpEventFile(in, "the input", text.stream, said.stream, kProgram);
  (void)std::fclose(in);
  *messages = Close(&said);
  return Close(&text);
}

// What the writer makes of `schedule`: the records, what it said, and how
// the reading ended.
struct Reading {
  std::string records;
  std::string messages;
  ScheduleReading result = ScheduleReading::kRead;
};

Reading RecordsOf(std::string_view schedule) {
  std::FILE* in = ReadingFrom(schedule);
  if (in == nullptr) Fail("fmemopen failed");
  MemoryStream said;
  Open(&said);
  RecordBytes records;
  Reading reading;
  reading.result = ReadScheduleRecords(in, "the input", said.stream, kProgram, &records);
  (void)std::fclose(in);
  reading.messages = Close(&said);
  if (records.bytes != nullptr) reading.records.assign(records.bytes, records.size);
  FreeRecordBytes(&records);
  return reading;
}

void CheckMessages(const std::string& messages) {
  std::size_t at = 0;
  while (at < messages.size()) {
    const std::size_t end = messages.find('\n', at);
    if (end == std::string::npos) Fail("a message without its line end");
    const std::string_view line(messages.data() + at, end - at);
    if (QuoteForMessage(line, EscapedBytes::kControl, line.size()) !=
        "\"" + std::string(line) + "\"") {
      Fail("a message holds a byte a terminal acts on: " +
           QuoteForMessage(line, EscapedBytes::kControl, 400));
    }
    at = end + 1;
  }
}

// Dumps `events` and writes the text back: the whole records must return,
// with nothing said but the partial record, if any.
void CheckRoundTrip(std::string_view events) {
  std::string said;
  Dump dumped = Dump::kDone;
  const std::string text = Dumped(events, &said, &dumped);
  const std::size_t whole = events.size() / kEventRecordSize * kEventRecordSize;
  if (dumped != (whole == events.size() ? Dump::kDone : Dump::kPartialRecord)) {
    Fail("the dump ended wrongly: " + said);
  }
  CheckMessages(said);
  CheckMessages(text);  // the text shows no such byte either
  const Reading back = RecordsOf(text);
  if (back.result != ScheduleReading::kRead || !back.messages.empty()) {
    Fail("the dump's text is not read back: " + back.messages +
         QuoteForMessage(text, EscapedBytes::kControl, 400));
  }
  if (back.records != events.substr(0, whole)) {
    Fail("the dump's text makes other bytes: " +
         QuoteForMessage(text, EscapedBytes::kControl, 400));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip(bytes);
  const Reading reading = RecordsOf(bytes);
  CheckMessages(reading.messages);
  if (reading.result == ScheduleReading::kRead) CheckRoundTrip(reading.records);
  return 0;
}
