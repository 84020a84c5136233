// quorvel-make-events: turns a schedule written as text into an event file.
//
// Reads the whole schedule from standard input (the format is
// ParseScheduleLine's) and writes its records to standard output only when
// every line is right, so that a mistake never leaves half a file behind.
// Exit status: 0 written, 1 standard input or output failed, 2 a wrong
// argument, a wrong line, or standard output on a terminal.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "event_writer.h"
#include "schedule_text.h"

namespace {

constexpr char kName[] = "quorvel-make-events";

constexpr char kUsage[] =
    "Usage: quorvel-make-events < SCHEDULE > events.ra\n"
    "\n"
    "Turns a schedule written as text into an event file for quorvel(1).\n"
    "Each line of SCHEDULE is one event: six fields separated by blanks.\n"
    "\n"
    "  status      0 deleted, 1 enabled, 2 disabled (any number from 0 to 255)\n"
    "  start time  a text of up to 5 characters, e.g. 06:30\n"
    "  level       0 to 255\n"
    "  days        bit 6 Sunday ... bit 0 Saturday, e.g. 0x3E for Monday to Friday\n"
    "  forced      0 no, any other number yes\n"
    "  last run    a text of up to 8 characters, e.g. 21.12.26\n"
    "\n"
    "Numbers are decimal (010 is ten), or hexadecimal after 0x. A text in\n"
    "double quotes may hold blanks or begin with #; \"\" is the empty text.\n"
    "A # that begins a field begins a comment, to the end of the line;\n"
    "blank lines are skipped. Nothing is written unless every line is right.\n"
    "Standard output must not be a terminal. See quorvel-make-events(1) and\n"
    "events.ra(5).\n";

bool StandardOutputIsATerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) == 1;
#endif
}

// The whole of standard input; false when a read failed.
bool ReadStandardInput(std::string* text) {
  char block[65536];
  while (true) {
    const std::size_t got = std::fread(block, 1, sizeof block, stdin);
    text->append(block, got);
    if (got < sizeof block) return std::ferror(stdin) == 0;
  }
}

// Parses every line into `records`; prints one message per wrong line and
// says whether there was none.
bool MakeRecords(std::string_view schedule, std::string* records, std::size_t* events) {
  bool all_right = true;
  int line_number = 0;
  while (!schedule.empty()) {
    ++line_number;
    const std::size_t end = schedule.find('\n');
    const std::string_view line = schedule.substr(0, end);
    schedule.remove_prefix(end == std::string_view::npos ? schedule.size() : end + 1);
    const ScheduleLine parsed = ParseScheduleLine(line);
    switch (parsed.kind) {
      case ScheduleLineKind::kNothing: break;
      case ScheduleLineKind::kEvent:
        *records += EncodeEventRecord(parsed.fields);
        ++*events;
        break;
      case ScheduleLineKind::kError:
        (void)std::fprintf(stderr, "%s: line %d: %s\n", kName, line_number, parsed.error.c_str());
        all_right = false;
        break;
    }
  }
  return all_right;
}

int Fail(const char* what) {
  (void)std::fprintf(stderr, "%s: %s: %s\n", kName, what, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      (void)std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : Fail("writing standard output");
    }
    (void)std::fprintf(stderr, "%s: unknown argument \"%s\" (see %s --help)\n", kName, argv[i],
                       kName);
    return 2;
  }
  if (StandardOutputIsATerminal()) {
    (void)std::fprintf(stderr,
                       "%s: standard output is a terminal; the records are binary: "
                       "redirect them to a file (%s < SCHEDULE > events.ra)\n",
                       kName, kName);
    return 2;
  }
#ifdef _WIN32
  // Records hold bytes 10 and 13, which text mode would change.
  (void)_setmode(_fileno(stdout), _O_BINARY);
  (void)_setmode(_fileno(stdin), _O_BINARY);
#endif

  std::string schedule;
  if (!ReadStandardInput(&schedule)) return Fail("reading standard input");
  std::string records;
  std::size_t events = 0;
  if (!MakeRecords(schedule, &records, &events)) {
    (void)std::fprintf(stderr, "%s: nothing written\n", kName);
    return 2;
  }
  if (events == 0) {
    (void)std::fprintf(stderr,
                       "%s: the schedule has no events: the event file is empty, and quorvel "
                       "lists it as the heading, the rule and \"Runtime error 100\"\n",
                       kName);
  }
  if (std::fwrite(records.data(), 1, records.size(), stdout) != records.size() ||
      std::fflush(stdout) != 0) {
    return Fail("writing standard output");
  }
  return 0;
}
