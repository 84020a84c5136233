// quorvel-make-events: turns a schedule written as text into an event file.
//
// Reads the whole schedule (the format is ParseScheduleLine's), from a file
// named on the command line or from standard input, and writes its records
// only when every line is right. With -o FILE they replace FILE once they
// are all on disk, so that a mistake leaves FILE as it was; without it they
// go to standard output, whose file a shell's > has emptied already.
// Exit status: 0 written, 1 the schedule could not be read or the records
// could not be written, 2 a wrong argument, a wrong line, or records for a
// terminal. --dump goes the other way (see dump_events.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "dump_events.h"
#include "replace_file.h"
#include "schedule_records.h"
#include "schedule_text.h"

namespace {

constexpr char kName[] = "quorvel-make-events";

constexpr char kUsage[] =
    "Usage: quorvel-make-events [-o FILE] [SCHEDULE]\n"
    "       quorvel-make-events --dump [EVENTS]\n"
    "\n"
    "Turns a schedule written as text into an event file for quorvel(1).\n"
    "SCHEDULE is read from the file of that name, or from standard input\n"
    "when it is - or not given. With -o, the records replace FILE (for\n"
    "example events.ra) once every line is right and they are all on disk:\n"
    "a mistake leaves FILE as it was. Without -o they go to standard output,\n"
    "which must not be a terminal; a shell's > empties its file before the\n"
    "schedule is read, so a mistake there leaves that file empty.\n"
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
    "\n"
    "--dump writes the schedule text of the event file EVENTS (or standard\n"
    "input) to standard output, in this form, so that it makes the same\n"
    "bytes again: a quoted text may go on with bytes as \\xNN and further\n"
    "quoted texts, as in \"a\"\\x1B\"b\", and end in /LENGTH, the length byte.\n"
    "See quorvel-make-events(1) and events.ra(5).\n";

struct Arguments {
  const char* schedule = nullptr;  // nullptr: standard input
  const char* output = nullptr;    // nullptr: standard output
  bool help = false;
  bool dump = false;  // --dump: SCHEDULE names the event file to write as text
};

// A name from the command line, as messages show it: whole, but with
// nothing in it that could act on the terminal.
std::string QuoteName(std::string_view name) {
  return QuoteForMessage(name, EscapedBytes::kControl, name.size());
}

int Refuse(const std::string& message) {
  (void)std::fprintf(stderr, "%s: %s (see %s --help)\n", kName, message.c_str(), kName);
  return 2;
}

// Reads the command line into `arguments`; returns 0, or the exit status
// after saying what is wrong.
int ParseArguments(int argc, char** argv, Arguments* arguments) {
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!options_ended && (argument == "--help" || argument == "-h")) {
      arguments->help = true;
      return 0;
    }
    if (!options_ended && argument == "--") {
      options_ended = true;
      continue;
    }
    if (!options_ended && argument == "--dump") {
      arguments->dump = true;
      continue;
    }
    if (!options_ended && argument == "-o") {
      if (arguments->output != nullptr) return Refuse("-o given twice");
      if (i + 1 == argc || argv[i + 1][0] == '\0') return Refuse("-o needs a file name");
      arguments->output = argv[++i];
      continue;
    }
    if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      return Refuse("unknown option " + QuoteName(argument));
    }
    if (arguments->schedule != nullptr) {
      return Refuse("a second schedule " + QuoteName(argument) + ": give one at most");
    }
    arguments->schedule = argv[i];
  }
  if (arguments->dump && arguments->output != nullptr) {
    return Refuse("--dump writes to standard output: -o is not for it");
  }
  if (arguments->schedule != nullptr && std::string_view(arguments->schedule) == "-") {
    arguments->schedule = nullptr;
  }
  return 0;
}

bool StandardOutputIsATerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) == 1;
#endif
}

int Fail(const std::string& what) {
  (void)std::fprintf(stderr, "%s: %s: %s\n", kName, what.c_str(), std::strerror(errno));
  return 1;
}

// Reads the schedule named by `name`, or standard input, into `records`;
// returns 0, or the exit status after saying what is wrong.
int ReadSchedule(const char* name, RecordBytes* records) {
  std::FILE* file = stdin;
  if (name == nullptr) {
#ifdef _WIN32
    (void)_setmode(_fileno(stdin), _O_BINARY);
#endif
  } else if ((file = std::fopen(name, "rb")) == nullptr) {
    return Fail("cannot open " + QuoteName(name));
  }
  const ScheduleReading read = ReadScheduleRecords(
      file, name == nullptr ? "standard input" : QuoteName(name), stderr, kName, records);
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
#ifndef _WIN32
  // A file-size limit is a write that fails, to be reported and cleaned up
  // after, not an end without a word that leaves a half-made file.
  (void)signal(SIGXFSZ, SIG_IGN);
#endif
  Arguments arguments;
  if (const int status = ParseArguments(argc, argv, &arguments); status != 0) return status;
  if (arguments.help) {
    (void)std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : Fail("writing standard output");
  }
  if (arguments.dump) return DumpEvents(arguments.schedule);
  if (arguments.output == nullptr && StandardOutputIsATerminal()) {
    (void)std::fprintf(stderr,
                       "%s: standard output is a terminal; the records are binary: "
                       "write them to a file (%s -o events.ra SCHEDULE)\n",
                       kName, kName);
    return 2;
  }
#ifdef _WIN32
  // Records hold bytes 10 and 13, which text mode would change.
  (void)_setmode(_fileno(stdout), _O_BINARY);
#endif

  RecordBytes records;
  if (const int status = ReadSchedule(arguments.schedule, &records); status != 0) return status;
  if (records.size == 0) {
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
