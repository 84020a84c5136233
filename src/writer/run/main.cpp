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
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "writer/form/messages.h"
#include "writer/platform/replace_file.h"
#include "writer/platform/writer_system.h"
#include "writer/run/command_line.h"
#include "writer/run/dump_events.h"
#include "writer/run/read_schedule.h"

namespace {

int Fail(const std::string& what) {
  (void)std::fprintf(stderr, "%s: %s: %s\n", kName, what.c_str(), std::strerror(errno));
  return 1;
}

// Opens the schedule named by `name`, or takes standard input.
int OpenSchedule(const char* name, std::FILE** file) {
  if (name == nullptr) {
    UseBinaryMode(stdin);
    *file = stdin;
    return 0;
  }
  *file = std::fopen(name, "rb");
  return *file != nullptr ? 0 : Fail("cannot open " + QuoteName(name));
}

// The name of the file `name` as messages show it.
std::string ShownFileName(const char* name) {
  return name == nullptr ? "standard input" : QuoteName(name);
}

// Reads the schedule from `file`, which it closes unless it is standard
// input, into `records`; returns 0, or the exit status after saying what is
// wrong.
int ReadSchedule(const char* name, std::FILE* file, RecordBytes* records) {
  const ScheduleReading read =
      ReadScheduleRecords(file, ShownFileName(name), stderr, kName, records);
  if (file != stdin) (void)std::fclose(file);
  switch (read) {
    case ScheduleReading::kRead: return 0;
    case ScheduleReading::kWrongText:
      (void)std::fprintf(stderr, "%s: nothing written\n", kName);
      return 2;
    case ScheduleReading::kReadFailed:
    case ScheduleReading::kOutOfMemory: return 1;
  }
  return 1;
}

// --dump: the event file named `name`, or standard input, as schedule text
// on standard output; returns the exit status.
int DumpEvents(const char* name) {
  std::FILE* file = nullptr;
  if (const int status = OpenSchedule(name, &file); status != 0) return status;
  // The same text on every system: its lines end in LF alone.
  UseBinaryMode(stdout);
  const Dump dumped = DumpEventFile(file, ShownFileName(name), stdout, stderr, kName);
  if (file != stdin) (void)std::fclose(file);
  switch (dumped) {
    case Dump::kDone: return 0;
    case Dump::kPartialRecord: return 3;
    case Dump::kReadFailed:
    case Dump::kWriteFailed: return 1;
  }
  return 1;
}

int WriteRecords(const char* output, std::string_view records) {
  if (output == nullptr) {
    if (std::fwrite(records.data(), 1, records.size(), stdout) != records.size() ||
        std::fflush(stdout) != 0) {
      return Fail("writing standard output");
    }
    return 0;
  }
  std::string failure;
  const std::string shown = QuoteName(output);
  switch (ReplaceFileAtomically(output, records, &failure)) {
    case Replacement::kDone: return 0;
    case Replacement::kFailed:
      (void)std::fprintf(stderr, "%s: %s: %s: nothing written\n", kName, shown.c_str(),
                         failure.c_str());
      return 1;
    case Replacement::kDoneButNotDurable:
      (void)std::fprintf(stderr, "%s: %s was replaced, but %s: a crash now may lose the change\n",
                         kName, shown.c_str(), failure.c_str());
      return 1;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  Arguments arguments;
  if (const int status = ParseArguments(argc, argv, &arguments); status != 0) return status;
  if (arguments.help || arguments.version) {
    if (arguments.help) {
      (void)std::fputs(kUsage, stdout);
      (void)std::puts(kFurtherReading);
    } else {
      (void)std::printf("%s %s\n", kName, QUORVEL_VERSION);
    }
    return std::fflush(stdout) == 0 ? 0 : Fail("writing standard output");
  }
  if (arguments.dump) return DumpEvents(arguments.schedule);
  // With -o, standard output is not written at all, and may be anything.
  if (arguments.output == nullptr && StandardOutputIsATerminal()) {
    (void)std::fprintf(stderr,
                       "%s: standard output is a terminal; the records are binary: "
                       "write them to a file (%s -o events.ra SCHEDULE)\n",
                       kName, kName);
    return 2;
  }
  UseBinaryMode(stdout);

  std::FILE* file = nullptr;
  if (const int status = OpenSchedule(arguments.schedule, &file); status != 0) return status;
  // Checked before anything is read: the records would replace the very
  // text they were made from, which the user edits.
  const Sameness sameness =
      arguments.output != nullptr ? IsSameFile(file, arguments.output) : Sameness::kDifferent;
  if (sameness != Sameness::kDifferent) {
    int status = 2;
    if (sameness == Sameness::kUnknown) {
      status = Fail("cannot look at the schedule");
    } else {
      (void)std::fprintf(stderr,
                         "%s: %s is the schedule itself: -o names the event file to replace, "
                         "never the text: nothing written\n",
                         kName, QuoteName(arguments.output).c_str());
    }
    if (file != stdin) (void)std::fclose(file);
    return status;
  }
  RecordBytes records;
  if (const int status = ReadSchedule(arguments.schedule, file, &records); status != 0) {
    return status;
  }
  if (records.size == 0) {
    // A forgotten name, an all-comment file or a job without standard
    // input would blank a live schedule: that takes asking for.
    if (arguments.output != nullptr && !arguments.allow_empty && HoldsBytes(arguments.output)) {
      (void)std::fprintf(stderr,
                         "%s: the schedule has no events, and %s holds records: nothing "
                         "written (give --allow-empty to empty it)\n",
                         kName, QuoteName(arguments.output).c_str());
      FreeRecordBytes(&records);
      return 2;
    }
    (void)std::fprintf(stderr,
                       "%s: the schedule has no events: the event file is empty, and quorvel "
                       "lists it as the heading, the rule and \"Runtime error 100\"\n",
                       kName);
  }
  // No events, no memory: an empty view then points at an empty string, as
  // a write of nothing still needs a pointer.
  const int status = WriteRecords(
      arguments.output, records.bytes == nullptr ? std::string_view("")
                                                 : std::string_view(records.bytes, records.size));
  FreeRecordBytes(&records);
  return status;
}
