// The record writer's command line: what it may hold, and what it says
// when it is wrong.
#pragma once

struct Arguments {
  const char* schedule = nullptr;  // nullptr: standard input
  const char* output = nullptr;    // nullptr: standard output
  bool allow_empty = false;        // a schedule of no events may empty `output`
  bool replace_read_only = false;  // a file marked read-only may be replaced
  bool help = false;
  bool version = false;
  bool dump = false;  // --dump: SCHEDULE names the event file to write as text
  bool check = false;
  bool edit = false;  // --edit: SCHEDULE names the event file to edit (nullptr: quorvel's)
  bool even_if_changed = false;  // -o replaces a file changed since the text's dump  // --check:
                                 // SCHEDULE is read and checked, and nothing written
};

// The usage text, up to the line that sends its reader further.
extern const char kUsage[];

// Reads the command line into `arguments`; returns 0, or the exit status
// after saying what is wrong.
int ParseArguments(int argc, char** argv, Arguments* arguments);
