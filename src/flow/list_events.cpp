// Walking the event file and writing the table.
#include "flow/list_events.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "event_path/event_path.h"
#include "events/event_record.h"
#include "events/event_table.h"
#include "flow/io_sites.h"
#include "output/end_program.h"
#include "output/io_check.h"
#include "output/program_output.h"
#include "output/standard_output_buffer.h"
#include "platform/platform.h"

namespace {

// Every read overwrites this one record buffer completely.
EventRecord event_record;

static_assert(kLongestHostName == platform::kMaxNameLength);

// The event file, opened: its exact name, else, where names carry letter
// case, the name that matches it in any case.
bool OpenTheEventFile(platform::FileHandle* file) {
  const EventPath path = EventFilePath(platform::LookUpEnvironment(kHomeVariable));
  const platform::IoCode code = platform::OpenExistingFile(PathView(path), file);
  if (code != platform::kIoFileNotFound) return code == platform::kIoOk;
  EventPath match;
  return FindLetterCaseMatch(PathView(path), &match) &&
         platform::OpenExistingFile(PathView(match), file) == platform::kIoOk;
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
  platform::FileHandle file;
  const bool opened = OpenTheEventFile(&file);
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
