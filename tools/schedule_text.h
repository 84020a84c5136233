// The text form of a schedule that quorvel-make-events turns into records:
// one event per line, six fields separated by blanks.
#pragma once

#include <string>
#include <string_view>

#include "event_writer.h"

enum class ScheduleLineKind {
  kNothing,  // blank, or a comment alone
  kEvent,
  kError,
};

struct ScheduleLine {
  ScheduleLineKind kind = ScheduleLineKind::kNothing;
  // kEvent: the fields; the texts point into the line that was parsed.
  EventFields fields;
  // kError: what is wrong, naming the field and what was expected there,
  // without the line number.
  std::string error;
};

// Parses one line, without its line end (a carriage return left at its end
// is a blank).
//
// Numbers are decimal ("010" is ten), or hexadecimal after "0x", from 0 to
// 255. A text is a word of non-blank bytes, or anything but '"' between two
// '"', so that it may hold blanks or begin with '#'; "" is the empty text. A
// text longer than its field is an error, never cut. A '#' that begins a
// field begins a comment, which runs to the end of the line.
ScheduleLine ParseScheduleLine(std::string_view line);
