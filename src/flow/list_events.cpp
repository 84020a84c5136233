// Walking the event file and writing the table.
#include "flow/list_events.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "events/event_record.h"
#include "events/event_table.h"
#include "flow/home_dir.h"
#include "flow/io_sites.h"
#include "output/end_program.h"
#include "output/io_check.h"
#include "output/program_output.h"
#include "output/standard_output_buffer.h"
#include "platform/platform.h"

namespace {

constexpr char kEventFileName[] = "events.ra";

// Every read overwrites this one record buffer completely.
EventRecord event_record;

// HomeDir followed by the file name, whole: the open refuses a name longer
// than the host system's names, and it is never cut here.
struct EventFileName {
  char chars[kShortTextCapacity + sizeof kEventFileName - 1];
  std::size_t length;
};

EventFileName MakeEventFileName() {
  EventFileName name;
  const std::string_view home = TextView(HomeDir);
  std::copy(home.begin(), home.end(), name.chars);
  std::copy_n(kEventFileName, sizeof kEventFileName - 1, name.chars + home.size());
  name.length = home.size() + sizeof kEventFileName - 1;
  return name;
}

// One write operation per cell and per separator; the check is made after
// the operation where the writing stopped, which is the last one unless a
// hand-over failed or a break was requested. The row is put straight
// behind the pending output.
void WriteEventRow(const EventRecord& record) {
  static_assert(kMaxRowLength <= kMaxRunLength);
  const RowOperationEnds ends = PutEventRow(record, NextRunBytes());
  const WriteOutcome outcome = WriteRun(ends);
  IoCheck(outcome.code, io_site::RowOperation(outcome.operation));
}

}  // namespace

void ListEvents() {
  const EventFileName name = MakeEventFileName();
  platform::FileHandle file;
  const bool opened =
      platform::OpenExistingFile({name.chars, name.length}, &file) == platform::kIoOk;
  // An open may wait (a FIFO with no writer yet), and a break that cuts it
  // short ends the run as a break does anywhere: it is not a file that
  // could not be opened.
  CheckForBreak(io_site::kEventFileOpen);
  if (!opened) {
    IoCheck(WriteLine(StoreText("ReadERROR")), io_site::kReadErrorLine);
    EndProgram(platform::kExitOpenFailed);
  }

  IoCheck(WriteLine(StoreText(kHeadingLine)), io_site::kHeadingLine);
  IoCheck(WriteLine(RuleLine()), io_site::kRuleLine);

  // The record is read before the end is tested, so an empty file fails
  // on its first read.
  bool at_end = false;
  while (!at_end) {
    IoCheck(platform::ReadRecord(&file, &event_record, kEventRecordSize), io_site::kRecordRead);
    WriteEventRow(event_record);
    at_end = platform::AtEndOfFile(&file);
    CheckForBreak(io_site::kEndOfFileTest);
  }
  IoCheck(platform::CloseFile(&file), io_site::kFileClose);
}
