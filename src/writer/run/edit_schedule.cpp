// The edit of a live schedule, from its lock to its replace.
#include "writer/run/edit_schedule.h"

#include <string_view>

#include "event_path/event_path.h"
#include "events/event_record.h"
#include "writer/form/dump_line.h"
#include "writer/platform/writer_system.h"
#include "writer/run/dump_events.h"
#include "writer/run/editor_command.h"
#include "writer/run/read_schedule.h"
#include "writer/run/record_store.h"
#include "writer/run/replace_rules.h"
#include "writer/run/say.h"

namespace {

using writer_system::FileHandle;
using writer_system::SystemError;

// The bytes of a file in memory of the system layer's.
struct Bytes {
  char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

bool Append(Bytes* bytes, const char* more, std::size_t size) {
  if (bytes->size + size > bytes->capacity) {
    std::size_t capacity = bytes->capacity == 0 ? 65536 : bytes->capacity;
    while (capacity < bytes->size + size) capacity += capacity / 2;
    void* grown = writer_system::ResizeMemory(bytes->data, capacity);
    if (grown == nullptr) return false;
    bytes->data = static_cast<char*>(grown);
    bytes->capacity = capacity;
  }
  for (std::size_t i = 0; i < size; ++i) bytes->data[bytes->size + i] = more[i];
  bytes->size += size;
  return true;
}

void Free(Bytes* bytes) {
  writer_system::FreeMemory(bytes->data);
  *bytes = {};
}

bool Same(const Bytes& a, const char* b, std::size_t size) {
  return std::string_view(a.data == nullptr ? "" : a.data, a.size) ==
         std::string_view(b == nullptr ? "" : b, size);
}

char block[65536];

void SayAbout(const char* name, std::string_view what, const SystemError* error = nullptr) {
  Message message;
  BeginMessage(&message);
  PutFileName(&message, name);
  Put(&message, what);
  if (error != nullptr) PutSystemError(&message, *error);
  EndMessage(&message);
}

enum class Read { kRead, kMissing, kFailed };

// The whole of the file `name`; kMissing when there is none.
Read ReadWholeFile(const char* name, Bytes* bytes) {
  FileHandle file = writer_system::kNoFile;
  const SystemError opened = writer_system::OpenToRead(name, &file);
  if (writer_system::Failed(opened)) {
    if (writer_system::IsNoSuchFile(opened)) return Read::kMissing;
    SayAbout(name, ": cannot open it: ", &opened);
    return Read::kFailed;
  }
  bytes->size = 0;
  while (true) {
    std::size_t got = 0;
    const SystemError error = writer_system::ReadBytes(file, block, sizeof block, &got);
    if (writer_system::Failed(error)) {
      writer_system::CloseFile(file);
      SayReadFailure(name, error);
      return Read::kFailed;
    }
    if (got == 0) break;
    if (!Append(bytes, block, got)) {
      writer_system::CloseFile(file);
      SayAbout(name, ": out of memory for its bytes");
      return Read::kFailed;
    }
  }
  writer_system::CloseFile(file);
  return Read::kRead;
}

// The schedule's text, as --dump writes it, with this system's line ends.
bool MakeText(const Bytes& records, Bytes* text) {
  const auto put_line = [&](const char* line, std::size_t size) {
    if (writer_system::kTextLinesEndInCrLf && size > 0 && line[size - 1] == '\n') {
      return Append(text, line, size - 1) && Append(text, "\r\n", 2);
    }
    return Append(text, line, size);
  };
  if (!put_line(kFormattedHeading.data(), kFormattedHeading.size())) return false;
  char line[kLongestFormattedLine];
  for (std::size_t at = 0; at + kEventRecordSize <= records.size; at += kEventRecordSize) {
    EventRecord record;
    auto* into = reinterpret_cast<char*>(&record);
    for (std::size_t i = 0; i < kEventRecordSize; ++i) into[i] = records.data[at + i];
    if (!put_line(line, FormatScheduleLine(record, line))) return false;
  }
  return true;
}

// The private copy, written with `text`.
bool WriteCopy(const Bytes& text, char* path) {
  FileHandle file = writer_system::kNoFile;
  if (const SystemError error = writer_system::MakeEditCopy(path, &file);
      writer_system::Failed(error)) {
    SayFailure("cannot make the copy to edit", error);
    return false;
  }
  const SystemError error = writer_system::WriteToFile(file, text.data, text.size);
  writer_system::CloseFile(file);
  if (writer_system::Failed(error)) {
    SayAbout(path, ": writing the copy to edit: ", &error);
    writer_system::RemoveEditCopy(path);
    return false;
  }
  writer_system::CopyWritten(path);
  return true;
}

// Says that the edited text is kept, and where.
int KeepCopy(const char* path, int status) {
  writer_system::KeepEditCopy();
  Message message;
  BeginMessage(&message);
  Put(&message, "the edited text is kept in ");
  PutFileName(&message, path);
  EndMessage(&message);
  return status;
}

// The editor's command: VISUAL, else EDITOR, else the system's own.
bool FindEditor(EditorCommand* command) {
  const char* value = writer_system::LookUpEnvironment("VISUAL");
  if (value == nullptr || value[0] == '\0') value = writer_system::LookUpEnvironment("EDITOR");
  if (value == nullptr || value[0] == '\0') value = writer_system::DefaultEditor();
  std::size_t size = 0;
  while (value[size] != '\0') ++size;
  if (SplitEditorCommand({value, size}, command, writer_system::kEditorCommandHasShellEscapes)) {
    return true;
  }
  Message message;
  BeginMessage(&message);
  Put(&message, "the editor's command ");
  PutName(&message, {value, size});
  Put(&message, " cannot be split into words as a shell splits them");
  EndMessage(&message);
  return false;
}

enum class Answer { kEditAgain, kQuit };

// On a terminal, what to do with a wrong text: e edits it again, q (or the
// end of input) quits.
Answer Ask() {
  while (true) {
    constexpr std::string_view kQuestion =
        "quorvel-make-events: e to edit the text again, q to quit and keep it: ";
    writer_system::WriteStandardError(kQuestion.data(), kQuestion.size());
    char answer[256];
    std::size_t got = 0;
    const SystemError error =
        writer_system::ReadBytes(writer_system::StandardInput(), answer, sizeof answer, &got);
    if (writer_system::Failed(error) || got == 0) return Answer::kQuit;
    std::size_t at = 0;
    while (at < got && (answer[at] == ' ' || answer[at] == '\t')) ++at;
    if (at < got && answer[at] == 'e') return Answer::kEditAgain;
    if (at < got && answer[at] == 'q') return Answer::kQuit;
  }
}

// The records that the edited copy makes, read with the check's warnings.
RecordStore edited;
// Names and the editor's command, kept out of the stack: the copy's path,
// the lock's, the event file's when RA gives it.
char copy[writer_system::kLongestCopyPath + 1];
char lock[writer_system::kLongestCopyPath + 1];
char found[sizeof EventPath::chars + 1];
EditorCommand command;
// The records on their way to the file.
RecordStore replacing;

int RunTheEdit(const char* schedule, const Bytes& live, bool exists, bool allow_empty) {
  Bytes text;
  if (!MakeText(live, &text)) {
    Say("out of memory for the schedule's text");
    return 1;
  }
  if (!WriteCopy(text, copy)) {
    Free(&text);
    return 1;
  }
  if (!FindEditor(&command)) {
    writer_system::RemoveEditCopy(copy);
    Free(&text);
    return 1;
  }
  Bytes saved;
  while (true) {
    int status = 0;
    SystemError error;
    const writer_system::EditorEnd end =
        writer_system::RunEditor(command.words, command.count, copy, &status, &error);
    const Read read = ReadWholeFile(copy, &saved);
    const bool changed = read != Read::kRead || !Same(saved, text.data, text.size);
    if (end != writer_system::EditorEnd::kSucceeded) {
      Message message;
      BeginMessage(&message);
      Put(&message, "the editor ");
      PutName(&message, command.words[0]);
      switch (end) {
        case writer_system::EditorEnd::kNotStarted:
          Put(&message, " could not be started: ");
          PutSystemError(&message, error);
          break;
        case writer_system::EditorEnd::kFailed:
          Put(&message, " ended with status ");
          PutNumber(&message, static_cast<unsigned long long>(status));
          break;
        case writer_system::EditorEnd::kKilled:
          Put(&message, " was ended by signal ");
          PutNumber(&message, static_cast<unsigned long long>(status));
          break;
        case writer_system::EditorEnd::kSucceeded: break;
      }
      Put(&message, ": nothing written");
      EndMessage(&message);
      Free(&text);
      Free(&saved);
      if (changed && read == Read::kRead) return KeepCopy(copy, 1);
      writer_system::RemoveEditCopy(copy);
      return 1;
    }
    if (read != Read::kRead) {
      Free(&text);
      Free(&saved);
      return KeepCopy(copy, 1);
    }
    FileHandle file = writer_system::kNoFile;
    if (writer_system::Failed(writer_system::OpenToRead(copy, &file))) {
      Free(&text);
      Free(&saved);
      return KeepCopy(copy, 1);
    }
    // A text edited again is read again from its start.
    DropRecords(&edited);
    edited.count = 0;
    StartRecordStore(&edited, nullptr, false);
    const ScheduleReading reading = ReadScheduleRecords(file, copy, &edited, true);
    writer_system::CloseFile(file);
    if (reading == ScheduleReading::kReadFailed || reading == ScheduleReading::kOutOfMemory ||
        edited.holding_used) {
      // Records that memory could not hold went to a holding file, which
      // the comparison with the live file cannot see: as out of memory.
      if (edited.holding_used) Say("out of memory for the edited records: nothing written");
      Free(&text);
      Free(&saved);
      return KeepCopy(copy, 1);
    }
    if (reading == ScheduleReading::kRead) break;
    // A wrong text: edited again on a terminal, with its mistakes in it,
    // else kept for the user.
    if (!writer_system::StandardInputIsATerminal() || Ask() == Answer::kQuit) {
      Say("nothing written");
      Free(&text);
      Free(&saved);
      return KeepCopy(copy, 2);
    }
    Free(&text);
    text = saved;
    saved = {};
    writer_system::CopyWritten(copy);
  }
  Free(&saved);
  Free(&text);
  // A partial record at the end is in no line of the text: the edit
  // changed nothing when it left the whole records as they were.
  Bytes whole = live;
  whole.size -= live.size % kEventRecordSize;
  if (Same(whole, edited.held, edited.held_size)) {
    DropRecords(&edited);
    writer_system::RemoveEditCopy(copy);
    Say("no change made");
    return 0;
  }
  if (edited.count == 0 && !MayEmpty(schedule, allow_empty)) {
    DropRecords(&edited);
    return KeepCopy(copy, 2);
  }
  // The replace is -o's; it ends only once the live file is known to be
  // what was dumped.
  StartRecordStore(&replacing, schedule, false);
  for (std::size_t at = 0; at < edited.held_size; at += kEventRecordSize) {
    EventRecord record;
    auto* into = reinterpret_cast<char*>(&record);
    for (std::size_t i = 0; i < kEventRecordSize; ++i) into[i] = edited.held[at + i];
    (void)KeepRecord(&replacing, record);
  }
  DropRecords(&edited);
  Bytes now;
  const Read again = ReadWholeFile(schedule, &now);
  const bool still =
      exists ? again == Read::kRead && Same(now, live.data, live.size) : again == Read::kMissing;
  Free(&now);
  if (again == Read::kFailed) {
    DropRecords(&replacing);
    return KeepCopy(copy, 1);
  }
  if (!still) {
    DropRecords(&replacing);
    SayAbout(schedule,
             " has changed since it was given to the editor (the host system may have written "
             "it): nothing written; edit it again to make the change on top of the new schedule");
    return KeepCopy(copy, 4);
  }
  const int status = WriteRecords(&replacing);
  if (status != 0) return KeepCopy(copy, status);
  writer_system::RemoveEditCopy(copy);
  return 0;
}

}  // namespace

int EditSchedule(const char* name, bool allow_empty) {
  if (name == nullptr) {
    const char* home = writer_system::LookUpEnvironment(kHomeVariableName);
    std::size_t size = 0;
    while (home != nullptr && home[size] != '\0') ++size;
    EventPath path = EventFilePath({home == nullptr ? "" : home, size});
    EventPath match;
    char exact[sizeof EventPath::chars + 1];
    if (NativeEventPath(path, exact)) {
      FileHandle file = writer_system::kNoFile;
      const SystemError opened = writer_system::OpenToRead(exact, &file);
      if (!writer_system::Failed(opened)) writer_system::CloseFile(file);
      if (writer_system::IsNoSuchFile(opened) && FindLetterCaseMatch(PathView(path), &match)) {
        path = match;
      }
    }
    if (!NativeEventPath(path, found)) {
      Say("the event file's name, from RA, is longer than any name that opens");
      return 1;
    }
    name = found;
  }
  // The lock is a file of its own beside the schedule.
  constexpr std::string_view kLockEnd = ".edit-lock";
  std::size_t size = 0;
  while (name[size] != '\0') ++size;
  if (size + kLockEnd.size() > writer_system::kLongestCopyPath) {
    SayAbout(name, ": the name is too long to edit");
    return 1;
  }
  for (std::size_t i = 0; i < size; ++i) lock[i] = name[i];
  for (std::size_t i = 0; i < kLockEnd.size(); ++i) lock[size + i] = kLockEnd[i];
  lock[size + kLockEnd.size()] = '\0';
  SystemError error;
  switch (writer_system::TakeEditLock(lock, &error)) {
    case writer_system::EditLock::kTaken: break;
    case writer_system::EditLock::kHeld:
      SayAbout(name,
               " is being edited already: another --edit holds its lock, beside it; try "
               "again once that edit has ended");
      return 1;
    case writer_system::EditLock::kFailed:
      SayAbout(lock, ": cannot take the edit's lock: ", &error);
      return 1;
  }
  Bytes live;
  const Read read = ReadWholeFile(name, &live);
  if (read == Read::kFailed) return 1;
  if (const std::size_t rest = live.size % kEventRecordSize; rest != 0) {
    SayPartialRecord(name, rest, live.size - rest);
  }
  const int status = RunTheEdit(name, live, read == Read::kRead, allow_empty);
  Free(&live);
  return status;
}
