// Reading one line of a schedule's text form: one event per line, six
// fields separated by blanks.
#pragma once

#include <cstddef>
#include <string_view>

#include "events/event_record.h"
#include "writer/form/messages.h"

enum class ScheduleLineKind {
  kNothing,  // blank, or a comment alone
  kEvent,
  kError,
};

struct ScheduleLine {
  ScheduleLineKind kind = ScheduleLineKind::kNothing;
  // kEvent: the record the line stands for, byte for byte.
  EventRecord record{};
  // kError: what is wrong, naming the field and what was expected there,
  // without the line number.
  MessageText error;
};

// Parses one line, without its line end (a carriage return left at its end
// is a blank).
//
// Numbers are decimal ("010" is ten), or hexadecimal after "0x", from 0 to
// 255. A text is a word of non-blank bytes, or a quoted text: anything but
// '"' between two '"', so that it may hold blanks or begin with '#'; "" is
// the empty text. Right after a closing '"' a quoted text may go on with
// bytes written as \xNN and further texts in '"', and may end in /LENGTH:
// then its bytes fill the field from the start, the length byte is LENGTH
// (0 to 255, beyond the field's capacity too) and the bytes past it are the
// field's unused ones. A text longer than its field is an error, never cut.
// A '#' that begins a field begins a comment, which runs to the end of the
// line.
ScheduleLine ParseScheduleLine(std::string_view line);
