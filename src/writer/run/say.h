// Where the record writer's messages go: standard error, each on a line
// of its own that begins with the program's name. A message is put
// together piece by piece, and written as its buffer fills and at its end,
// so that a name of any length is shown whole.
#pragma once

#include <cstddef>
#include <string_view>

#include "writer/form/messages.h"
#include "writer/platform/writer_system.h"

// The name that the usage text and the portable messages write for the
// program, and that each system writes as its kProgramName.
inline constexpr std::string_view kName = "quorvel-make-events";

struct Message {
  MessageText text;
};

// Begins a message: the program's name and ": ".
void BeginMessage(Message* message);
void Put(Message* message, std::string_view text);
void PutNumber(Message* message, unsigned long long number);
// A name from the command line: whole, between quotation marks, with
// nothing in it that could act on the terminal.
void PutName(Message* message, std::string_view name);
// The schedule's or event file's name as messages show it: `name`, or
// "standard input" for none.
void PutFileName(Message* message, const char* name);
// The name that stands for standard input where a message names the
// schedule it reads, as grep names it.
inline constexpr char kStandardInputName[] = "(standard input)";
// Where a line of a schedule is, as editors and compilers write it and
// jump to: "NAME:LINE: ", with `name` (nullptr: kStandardInputName) shown
// whole and without quotation marks, and nothing in it that could act on
// the terminal.
void PutLinePlace(Message* message, const char* name, unsigned long long line);
// The system's words for `error`.
void PutSystemError(Message* message, const writer_system::SystemError& error);
// Ends the line and writes what is left of it.
void EndMessage(Message* message);

// A whole message of one piece: the program's name, `text` and the line end.
void Say(std::string_view text);
// "reading NAME: " and the system's words for `error`, as one message.
void SayReadFailure(const char* name, const writer_system::SystemError& error);
// "WHAT: " and the system's words for `error`, as one message.
void SayFailure(std::string_view what, const writer_system::SystemError& error);
