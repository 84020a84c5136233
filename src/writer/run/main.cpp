// quorvel-make-events: turns a schedule written as text into an event file.
//
// Reads the whole schedule (the format is ParseScheduleLine's), from a file
// named on the command line or from standard input, and writes its records
// only when every line is right. With -o FILE they replace FILE once they
// are all on disk, so that a mistake leaves FILE as it was; without it they
// go to standard output, whose file a shell's > has emptied already.
// Exit status: 0 written, 1 the schedule could not be read or the records
// could not be written, 2 a wrong argument, a wrong line, or nothing that
// should be written. --dump goes the other way (see dump_events.h), and
// ends with 3 after a partial record.
#include <string_view>

#include "writer/form/dump_origin.h"
#include "writer/form/sha256.h"
#include "writer/platform/writer_limits.h"
#include "writer/platform/writer_system.h"
#include "writer/run/command_line.h"
#include "writer/run/dump_events.h"
#include "writer/run/edit_schedule.h"
#include "writer/run/read_schedule.h"
#include "writer/run/record_store.h"
#include "writer/run/replace_rules.h"
#include "writer/run/say.h"

namespace {

using writer_system::FileHandle;
using writer_system::SystemError;

// The records on their way, with the block that streams them, kept out of
// the stack.
RecordStore records;
// Where the schedule's text was dumped from, if it says; the file's
// absolute name, and a block of its bytes, to compare with it.
DumpOrigin origin;
char output_path[kLongestOriginPath];
char file_block[writer_system::kDigestBlockSize];

int Fail(std::string_view what, const SystemError& error) {
  SayFailure(what, error);
  return 1;
}

// Opens the schedule named by `name`, or takes standard input.
int OpenSchedule(const char* name, FileHandle* file) {
  if (name == nullptr) {
    *file = writer_system::StandardInput();
    return 0;
  }
  const SystemError error = writer_system::OpenToRead(name, file);
  if (!writer_system::Failed(error)) return 0;
  Message message;
  BeginMessage(&message);
  Put(&message, "cannot open ");
  PutFileName(&message, name);
  Put(&message, ": ");
  PutSystemError(&message, error);
  EndMessage(&message);
  return 1;
}

void CloseSchedule(const char* name, FileHandle file) {
  if (name != nullptr) writer_system::CloseFile(file);
}

// --help and --version: the text on standard output, as text.
int Print(std::string_view first, std::string_view second, std::string_view third) {
  SystemError error = writer_system::WriteStandardOutput(first.data(), first.size());
  if (!writer_system::Failed(error)) {
    error = writer_system::WriteStandardOutput(second.data(), second.size());
  }
  if (!writer_system::Failed(error)) {
    error = writer_system::WriteStandardOutput(third.data(), third.size());
  }
  return writer_system::Failed(error) ? Fail("writing standard output", error) : 0;
}

// The usage text, each of its names of the program written as the system
// names it, and where to read further.
int PrintUsage() {
  std::string_view rest = kUsage;
  const std::string_view name = writer_system::kProgramName;
  while (true) {
    const std::size_t at = rest.find(kName);
    const std::string_view before(rest.data(), at == std::string_view::npos ? rest.size() : at);
    if (at == std::string_view::npos) return Print(before, writer_system::kFurtherReading, "\n");
    SystemError error = writer_system::WriteStandardOutput(before.data(), before.size());
    if (!writer_system::Failed(error)) {
      error = writer_system::WriteStandardOutput(name.data(), name.size());
    }
    if (writer_system::Failed(error)) return Fail("writing standard output", error);
    rest = std::string_view(rest.data() + at + kName.size(), rest.size() - at - kName.size());
  }
}

// A message of one piece with the program's name inside it: `before`, the
// name, `after`.
void SayWithName(std::string_view before, std::string_view after) {
  Message message;
  BeginMessage(&message);
  Put(&message, before);
  Put(&message, writer_system::kProgramName);
  Put(&message, after);
  EndMessage(&message);
}

// --dump: the event file named `name`, or standard input, as schedule text
// on standard output; returns the exit status.
int DumpEvents(const char* name) {
  // Records are binary: typed at a keyboard they are never what is meant,
  // and the run would wait in silence for them.
  if (name == nullptr && writer_system::StandardInputIsATerminal()) {
    SayWithName(
        "standard input is a terminal; --dump reads the records of an event file: "
        "name it (",
        " --dump events.ra)");
    return 2;
  }
  FileHandle file = writer_system::kNoFile;
  if (const int status = OpenSchedule(name, &file); status != 0) return status;
  // The same text on every system: its lines end in LF alone.
  writer_system::UseBinaryStandardOutput();
  const Dump dumped = DumpEventFile(file, name);
  CloseSchedule(name, file);
  switch (dumped) {
    case Dump::kDone: return 0;
    case Dump::kPartialRecord: return 3;
    case Dump::kReadFailed:
    case Dump::kWriteFailed: return 1;
  }
  return 1;
}

// Checked before anything is read: the records would replace the very
// text they were made from, which the user edits. Returns 0, or the exit
// status after saying why not.
int RefuseTheScheduleItself(FileHandle file, const char* output) {
  SystemError error;
  switch (writer_system::IsSameFile(file, output, &error)) {
    case writer_system::Sameness::kDifferent: return 0;
    case writer_system::Sameness::kUnknown: return Fail("cannot look at the schedule", error);
    case writer_system::Sameness::kSame: break;
  }
  Message message;
  BeginMessage(&message);
  PutFileName(&message, output);
  Put(&message,
      " is the schedule itself: -o names the event file to replace, never the text: nothing "
      "written");
  EndMessage(&message);
  return 2;
}

// Reads the schedule from `file` into the records; returns 0, or the exit
// status after saying what is wrong.
int ReadSchedule(const char* name, FileHandle file) {
  const ScheduleReading read = ReadScheduleRecords(file, name, &records, false, &origin);
  CloseSchedule(name, file);
  switch (read) {
    case ScheduleReading::kRead: return 0;
    case ScheduleReading::kWrongText:
    case ScheduleReading::kEventRecords: Say("nothing written"); return 2;
    case ScheduleReading::kReadFailed:
    case ScheduleReading::kOutOfMemory: return 1;
  }
  return 1;
}

// --check: the schedule read as -o reads it, its wrong lines said, and
// nothing written anywhere; returns the exit status.
int CheckSchedule(const char* name) {
  FileHandle file = writer_system::kNoFile;
  if (const int status = OpenSchedule(name, &file); status != 0) return status;
  StartCountingRecords(&records);
  const ScheduleReading read = ReadScheduleRecords(file, name, &records, true);
  CloseSchedule(name, file);
  switch (read) {
    case ScheduleReading::kRead: return 0;
    case ScheduleReading::kWrongText: return 2;
    case ScheduleReading::kEventRecords: {
      Message message;
      BeginMessage(&message);
      PutFileName(&message, name);
      Put(&message,
          " holds the records of an event file, not a schedule's text: --dump writes its text");
      EndMessage(&message);
      return 2;
    }
    case ScheduleReading::kReadFailed:
    case ScheduleReading::kOutOfMemory: return 1;
  }
  return 1;
}

// The digest of the file `name`'s bytes, as they are now, in `hex`;
// false after saying why it cannot be had.
bool DigestOfFile(const char* name, char* hex) {
  FileHandle file = writer_system::kNoFile;
  if (OpenSchedule(name, &file) != 0) return false;
  Sha256 digest;
  StartSha256(&digest);
  while (true) {
    std::size_t got = 0;
    const SystemError error = writer_system::ReadBytes(file, file_block, sizeof file_block, &got);
    if (writer_system::Failed(error)) {
      writer_system::CloseFile(file);
      SayReadFailure(name, error);
      return false;
    }
    if (got == 0) break;
    AddToSha256(&digest, file_block, got);
  }
  writer_system::CloseFile(file);
  FinishSha256(&digest, hex);
  return true;
}

// Checked once the schedule is read, before the replace: a text dumped
// from `output` says what the file held then, and the file may have been
// written since (the host system stores each event's last run in it).
// Returns 0, or the exit status after saying why not.
int RefuseAFileChangedSinceTheDump(const char* output) {
  std::size_t size = 0;
  if (!origin.found ||
      !writer_system::AbsolutePath(output, output_path, sizeof output_path, &size) ||
      std::string_view(output_path, size) != std::string_view(origin.path, origin.path_size)) {
    return 0;
  }
  char now[kSha256HexSize];
  if (!DigestOfFile(output, now)) return 1;
  if (std::string_view(now, sizeof now) == std::string_view(origin.digest, sizeof origin.digest)) {
    return 0;
  }
  Message message;
  BeginMessage(&message);
  PutFileName(&message, output);
  Put(&message,
      " has changed since the schedule was dumped from it (the host system may have written "
      "it): nothing written; dump it again and make the change there, or give "
      "--even-if-changed to replace it all the same");
  EndMessage(&message);
  return 4;
}

int MakeEvents(const Arguments& arguments) {
  // With -o, standard output is not written at all, and may be anything.
  if (arguments.output == nullptr && writer_system::StandardOutputIsATerminal()) {
    SayWithName("standard output is a terminal; the records are binary: write them to a file (",
                " -o events.ra SCHEDULE)");
    return 2;
  }
  writer_system::UseBinaryStandardOutput();
  FileHandle file = writer_system::kNoFile;
  if (const int status = OpenSchedule(arguments.schedule, &file); status != 0) return status;
  if (arguments.output != nullptr) {
    if (const int status = RefuseTheScheduleItself(file, arguments.output); status != 0) {
      CloseSchedule(arguments.schedule, file);
      return status;
    }
  }
  StartRecordStore(&records, arguments.output, arguments.replace_read_only);
  if (const int status = ReadSchedule(arguments.schedule, file); status != 0) {
    DropRecords(&records);
    return status;
  }
  if (arguments.output != nullptr && !arguments.even_if_changed) {
    if (const int status = RefuseAFileChangedSinceTheDump(arguments.output); status != 0) {
      DropRecords(&records);
      return status;
    }
  }
  // A refusal of the replace (a directory, a link, a FIFO) is the real
  // reason, said before anything about emptying the file.
  if (records.count == 0 && !records.failed) {
    if (!MayEmpty(arguments.output, arguments.allow_empty)) {
      DropRecords(&records);
      return 2;
    }
    Say("the schedule has no events: the event file is empty, and quorvel lists it as the "
        "heading, the rule and \"Runtime error 100\"");
  }
  return WriteRecords(&records);
}

}  // namespace

int main(int argc, char** argv) {
  writer_system::PrepareProcess();
  Arguments arguments;
  if (const int status = ParseArguments(argc, argv, &arguments); status != 0) return status;
  if (arguments.help) return PrintUsage();
  if (arguments.version) return Print(kName, " " QUORVEL_VERSION, "\n");
  if (arguments.dump) return DumpEvents(arguments.schedule);
  if (arguments.check) return CheckSchedule(arguments.schedule);
  if (arguments.edit) {
    if constexpr (writer_system::kEditorRuns) {
      return EditSchedule(arguments.schedule, arguments.allow_empty);
    } else {
      Say("--edit is not on this system: --dump the event file, edit the text, and write it back "
          "with -o");
      return 2;
    }
  }
  return MakeEvents(arguments);
}
