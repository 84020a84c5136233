// quorvel_schedule_fuzz: the record writer's two ways through the same
// bytes, over a system layer in memory (writer_memory_system.h). Taken as
// an event file, they are dumped as text and written back, which must give
// their whole records again; taken as a schedule, they are read as the
// writer reads one, and what it says must hold no byte a terminal would act
// on, and the records it makes, held for standard output or streamed to a
// new file, must be the same and come back from their own dump.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "events/event_record.h"
#include "writer/form/messages.h"
#include "writer/run/dump_events.h"
#include "writer/run/read_schedule.h"
#include "writer/run/record_store.h"
#include "writer_memory_system.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  (void)std::fprintf(stderr, "quorvel_schedule_fuzz: %s\n", what.c_str());
  std::abort();
}

std::string Quoted(std::string_view text) {
  MessageText message;
  AppendQuoted(&message, text, EscapedBytes::kControl, 200);
  return std::string(TextOf(message));
}

// Reads come in pieces of a size that the input's length gives, so that
// blocks are filled over many reads as from a pipe, or in one.
std::size_t PieceFor(std::string_view bytes) {
  return bytes.size() % 3 == 0 ? 0 : bytes.size() % 61 + 1;
}

// The store is large; one for every run.
RecordStore store;

std::string Dumped(std::string_view events, std::string* messages, Dump* result) {
  writer_memory_system::SetFile(events, PieceFor(events));
  *result = DumpEventFile(writer_system::StandardInput(), nullptr);
  *messages = writer_memory_system::TakeStandardError();
  return writer_memory_system::TakeStandardOutput();
}

// What the writer makes of `schedule`, to standard output or (`output`) to
// a replace: the records, what it said, and how the reading ended.
struct Reading {
  std::string records;
  std::string messages;
  ScheduleReading result = ScheduleReading::kRead;
};

Reading RecordsOf(std::string_view schedule, const char* output) {
  writer_memory_system::SetFile(schedule, PieceFor(schedule));
  store = {};
  StartRecordStore(&store, output, false);
  Reading reading;
  reading.result = ReadScheduleRecords(writer_system::StandardInput(), nullptr, &store);
  if (reading.result == ScheduleReading::kRead) {
    if (WriteRecords(&store) != 0) Fail("the records were not written");
  } else {
    DropRecords(&store);
  }
  reading.messages = writer_memory_system::TakeStandardError();
  reading.records = output == nullptr ? writer_memory_system::TakeStandardOutput()
                                      : writer_memory_system::TakeNewFile();
  return reading;
}

void CheckMessages(const std::string& messages) {
  std::size_t at = 0;
  while (at < messages.size()) {
    const std::size_t end = messages.find('\n', at);
    if (end == std::string::npos) Fail("a message without its line end");
    const std::string_view line(messages.data() + at, end - at);
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t length = ShownSequenceLength(line, i);
      if (length == 0) Fail("a message holds a byte a terminal acts on: " + Quoted(line));
      i += length;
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
  const Reading back = RecordsOf(text, nullptr);
  if (back.result != ScheduleReading::kRead || !back.messages.empty()) {
    Fail("the dump's text is not read back: " + back.messages + Quoted(text));
  }
  if (back.records != events.substr(0, whole)) {
    Fail("the dump's text makes other bytes: " + Quoted(text));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip(bytes);
  const Reading reading = RecordsOf(bytes, nullptr);
  CheckMessages(reading.messages);
  const Reading streamed = RecordsOf(bytes, "events.ra");
  if (streamed.result != reading.result || streamed.messages != reading.messages ||
      streamed.records != reading.records) {
    Fail("the records streamed to a new file are not those held for standard output");
  }
  if (reading.result == ScheduleReading::kRead) CheckRoundTrip(reading.records);
  return 0;
}
