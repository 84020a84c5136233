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

#include "dump_events.h"
#include "make_events_system.h"
#include "replace_file.h"
#include "schedule_records.h"
#include "schedule_text.h"

namespace {

constexpr char kName[] = "quorvel-make-events";

// The first part of the usage text; kFurtherReading ends it.
constexpr char kUsage[] =
    "Usage: quorvel-make-events [OPTION]... [SCHEDULE]\n"
    "       quorvel-make-events --dump [EVENTS]\n"
    "\n"
    "Turns a schedule written as text into an event file for quorvel.\n"
    "SCHEDULE is read from the file of that name, or from standard input\n"
    "when it is - or not given. With -o, the records replace FILE (for\n"
    "example events.ra) once every line is right and they are all on disk:\n"
    "a mistake leaves FILE as it was. Without -o they go to standard output,\n"
    "which must not be a terminal; a shell's > empties its file before the\n"
    "schedule is read, so a mistake there leaves that file empty.\n"
    "\n"
    "Options:\n"
    "  -o FILE, -oFILE, --output FILE, --output=FILE\n"
    "                 replace FILE with the records, keeping its owner, group,\n"
    "                 permissions, ACL and extended attributes\n"
    "  --allow-empty  let a schedule of no events empty a FILE that holds records\n"
    "  --dump         write the schedule text of the event file EVENTS (or of\n"
    "                 standard input) to standard output, in the form below,\n"
    "                 which makes the same bytes again\n"
    "  -h, --help     print this text and exit\n"
    "  --version      print the version and exit\n"
    "  --             end the options: a name after it is the schedule's\n"
    "\n"
    "Each line of SCHEDULE is one event: six fields separated by blanks.\n"
    "\n"
    "  status      0 deleted, 1 enabled, 2 disabled (any number from 0 to 255)\n"
    "  start time  a text of up to 5 bytes, e.g. 06:30\n"
    "  level       0 to 255\n"
    "  days        bit 6 Sunday ... bit 0 Saturday, e.g. 0x3E for Monday to Friday\n"
    "  forced      0 no, any other number yes\n"
    "  last run    a text of up to 8 bytes, e.g. 21.12.26\n"
    "\n"
    "Numbers are decimal (010 is ten), or hexadecimal after 0x. A text in\n"
    "double quotes may hold blanks or begin with #; \"\" is the empty text.\n"
    "A # that begins a field begins a comment, to the end of the line;\n"
    "blank lines are skipped. Nothing is written unless every line is right.\n"
    "Right after its closing quote a quoted text may go on with bytes as\n"
    "\\xNN and further quoted texts, as in \"a\"\\x1B\"b\", and end in /LENGTH,\n"
    "the field's length byte.\n"
    "\n"
    "Exit status:\n"
    "  0  the records were written\n"
    "  1  the schedule could not be read, or the records could not be written\n"
    "  2  a wrong argument or line, or records that should not be written;\n"
    "     nothing was written\n"
    "  3  --dump: the event file ends in a partial record, which was not dumped\n"
    "\n";

struct Arguments {
  const char* schedule = nullptr;  // nullptr: standard input
  const char* output = nullptr;    // nullptr: standard output
  bool allow_empty = false;        // a schedule of no events may empty `output`
  bool help = false;
  bool version = false;
  bool dump = false;  // --dump: SCHEDULE names the event file to write as text
};

// A name from the command line, as messages show it: whole, but with
// nothing in it that could act on the terminal.
std::string QuoteName(std::string_view name) {
  return QuoteForMessage(name, EscapedBytes::kControl, name.size());
}

// Says what is wrong with the command line.
void Refuse(const std::string& message) {
  (void)std::fprintf(stderr, "%s: %s (see %s --help)\n", kName, message.c_str(), kName);
}

enum class OutputOption {
  kNone,     // the argument is no -o
  kTaken,    // its file name is in `arguments`
  kRefused,  // said what is wrong
};

// Takes the file name that argument `*i` gives to -o, from the next
// argument when it has none of its own: -o FILE, -oFILE, --output FILE,
// --output=FILE.
OutputOption TakeOutput(int argc, char** argv, int* i, Arguments* arguments) {
  const std::string_view argument = argv[*i];
  constexpr std::string_view kShort = "-o";
  constexpr std::string_view kLong = "--output";
  const char* name = nullptr;
  std::string_view form;
  if (argument == kShort || argument == kLong) {
    form = argument;
    if (*i + 1 < argc) name = argv[++*i];
  } else if (argument.substr(0, kLong.size() + 1) == "--output=") {
    form = kLong;
    name = argv[*i] + kLong.size() + 1;
  } else if (argument.substr(0, kShort.size()) == kShort) {
    form = kShort;
    name = argv[*i] + kShort.size();
  } else {
    return OutputOption::kNone;
  }
  if (arguments->output != nullptr) {
    Refuse("-o given twice");
    return OutputOption::kRefused;
  }
  if (name == nullptr || name[0] == '\0') {
    Refuse(std::string(form) + " needs a file name");
    return OutputOption::kRefused;
  }
  arguments->output = name;
  return OutputOption::kTaken;
}

// Reads the command line into `arguments`; returns 0, or the exit status
// after saying what is wrong.
int ParseArguments(int argc, char** argv, Arguments* arguments) {
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!options_ended) {
      if (argument == "--help" || argument == "-h") {
        arguments->help = true;
        return 0;
      }
      if (argument == "--version") {
        arguments->version = true;
        return 0;
      }
      if (argument == "--") {
        options_ended = true;
        continue;
      }
      if (argument == "--allow-empty") {
        arguments->allow_empty = true;
        continue;
      }
      if (argument == "--dump") {
        arguments->dump = true;
        continue;
      }
      switch (TakeOutput(argc, argv, &i, arguments)) {
        case OutputOption::kNone: break;
        case OutputOption::kTaken: continue;
        case OutputOption::kRefused: return 2;
      }
      if (argument.size() > 1 && argument[0] == '-') {
        Refuse("unknown option " + QuoteName(argument));
        return 2;
      }
    }
    if (arguments->schedule != nullptr) {
      Refuse("a second schedule " + QuoteName(argument) + ": give one at most");
      return 2;
    }
    arguments->schedule = argv[i];
  }
  if (arguments->dump && arguments->output != nullptr) {
    Refuse("--dump writes to standard output: -o is not for it");
    return 2;
  }
  if (arguments->schedule != nullptr && std::string_view(arguments->schedule) == "-") {
    arguments->schedule = nullptr;
  }
  return 0;
}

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
  // Records are binary: typed at a keyboard they are never what is meant,
  // and the run would wait in silence for them.
  if (name == nullptr && StandardInputIsATerminal()) {
    (void)std::fprintf(stderr,
                       "%s: standard input is a terminal; --dump reads the records of an event "
                       "file: name it (%s --dump events.ra)\n",
                       kName, kName);
    return 2;
  }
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
