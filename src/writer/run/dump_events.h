// The way back from an event file to its schedule text: quorvel-make-events
// --dump.
#pragma once

#include <cstdio>
#include <string_view>

enum class Dump {
  kDone,
  kPartialRecord,  // the text of the whole records was written; the rest was said
  kReadFailed,     // said on `messages`
  kWriteFailed,    // said on `messages`
};

// Writes the schedule text of the event file read from `events` to `text`:
// a heading comment, then one line per record in the order of the file,
// which quorvel-make-events turns back into the same bytes. A file that
// ends inside a record gets the text of its whole records, then a message
// with the offset and the size of the rest. Messages go to `messages`, each
// beginning with `program` and ": "; `shown_name` is the file's name as
// they show it. Reads and writes in blocks: the memory it takes does not
// grow with the file.
Dump DumpEventFile(std::FILE* events, std::string_view shown_name, std::FILE* text,
                   std::FILE* messages, std::string_view program);
