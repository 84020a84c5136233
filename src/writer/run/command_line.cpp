// Reading the record writer's command line.
#include "writer/run/command_line.h"

#include <string_view>

#include "writer/form/begins_with.h"
#include "writer/run/say.h"

const char kUsage[] =
    "Usage: quorvel-make-events --edit [EVENTS]\n"
    "       quorvel-make-events [OPTION]... [SCHEDULE]\n"
    "       quorvel-make-events --dump [EVENTS]\n"
    "       quorvel-make-events --check [SCHEDULE]\n"
    "\n"
    "--edit edits the event file that quorvel lists (events.ra in $RA), or\n"
    "EVENTS, as text in $VISUAL or $EDITOR, and replaces it once every line\n"
    "is right, unless it changed meanwhile. Scripts use the other forms.\n"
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
    "  --edit         edit EVENTS (or quorvel's event file) in an editor\n"
    "  -o FILE, -oFILE, --output FILE, --output=FILE\n"
    "                 replace FILE with the records, keeping its owner, group,\n"
    "                 permissions, ACL and extended attributes\n"
    "  --allow-empty  let a schedule of no events empty a FILE that holds records\n"
    "  --replace-read-only\n"
    "                 where a file can be marked read-only (DOS), replace FILE\n"
    "                 all the same, keeping the mark\n"
    "  --even-if-changed\n"
    "                 replace FILE even when it changed since SCHEDULE was dumped\n"
    "                 from it (see --dump)\n"
    "  --check        read SCHEDULE and report its wrong lines, writing nothing\n"
    "  --dump         write the schedule text of the event file EVENTS (or of\n"
    "                 standard input) to standard output, in the form below,\n"
    "                 which makes the same bytes again\n"
    "  -h, --help     print this text and exit\n"
    "  --version      print the version and exit\n"
    "  --             end the options: a name after it is the schedule's\n"
    "\n"
    "Each line of SCHEDULE is one event: six fields separated by blanks.\n"
    "\n"
    "  status      DEL deleted, ENA enabled, DIS disabled (as 0, 1, 2), or any\n"
    "              number from 0 to 255\n"
    "  start time  a text of up to 5 bytes, e.g. 06:30\n"
    "  level       0 to 255\n"
    "  days        bit 6 Sunday ... bit 0 Saturday, e.g. 0x3E for Monday to Friday,\n"
    "              or as quorvel lists them, Sunday first: -XXXXX- or -MTWTF-\n"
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
    "  4  -o, --edit: FILE changed since SCHEDULE was dumped from it, or while\n"
    "     it was edited; nothing was written\n"
    "\n";

namespace {

// Says what is wrong with the command line: `what`, the name in it (if
// any) and the rest, and where to look.
void Refuse(std::string_view what, std::string_view name = {}, std::string_view rest = {}) {
  Message message;
  BeginMessage(&message);
  Put(&message, what);
  if (name.data() != nullptr) PutName(&message, name);
  Put(&message, rest);
  Put(&message, " (see ");
  Put(&message, writer_system::kProgramName);
  Put(&message, " --help)");
  EndMessage(&message);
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
  } else if (BeginsWith(argument, "--output=")) {
    form = kLong;
    name = argv[*i] + kLong.size() + 1;
  } else if (BeginsWith(argument, kShort)) {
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
    Refuse(form, {}, " needs a file name");
    return OutputOption::kRefused;
  }
  arguments->output = name;
  return OutputOption::kTaken;
}

}  // namespace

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
      if (argument == "--replace-read-only") {
        arguments->replace_read_only = true;
        continue;
      }
      if (argument == "--dump") {
        arguments->dump = true;
        continue;
      }
      if (argument == "--even-if-changed") {
        arguments->even_if_changed = true;
        continue;
      }
      if (argument == "--edit") {
        arguments->edit = true;
        continue;
      }
      if (argument == "--check") {
        arguments->check = true;
        continue;
      }
      switch (TakeOutput(argc, argv, &i, arguments)) {
        case OutputOption::kNone: break;
        case OutputOption::kTaken: continue;
        case OutputOption::kRefused: return 2;
      }
      if (argument.size() > 1 && argument[0] == '-') {
        Refuse("unknown option ", argument);
        return 2;
      }
    }
    if (arguments->schedule != nullptr) {
      Refuse("a second schedule ", argument, ": give one at most");
      return 2;
    }
    arguments->schedule = argv[i];
  }
  if (arguments->dump && arguments->output != nullptr) {
    Refuse("--dump writes to standard output: -o is not for it");
    return 2;
  }
  if (arguments->edit && (arguments->dump || arguments->check || arguments->output != nullptr)) {
    Refuse("--edit replaces the event file it edits: -o, --dump and --check are not for it");
    return 2;
  }
  if (arguments->check && (arguments->dump || arguments->output != nullptr)) {
    Refuse(arguments->dump
               ? "--check reads a schedule's text, which --dump writes: give one of them"
               : "--check writes nothing: -o is not for it");
    return 2;
  }
  if (arguments->schedule != nullptr && std::string_view(arguments->schedule) == "-") {
    arguments->schedule = nullptr;
  }
  return 0;
}
