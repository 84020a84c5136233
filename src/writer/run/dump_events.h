// The way back from an event file to its schedule text: quorvel-make-events
// --dump.
#pragma once

#include "writer/platform/writer_system.h"

enum class Dump {
  kDone,
  kPartialRecord,  // the text of the whole records was written; the rest was said
  kReadFailed,     // said
  kWriteFailed,    // said
};

// Writes the schedule text of the event file read from `events` to
// standard output: a heading comment, then one line per record in the
// order of the file, which quorvel-make-events turns back into the same
// bytes. A file that ends inside a record gets the text of its whole
// records, then a message with the offset and the size of the rest.
// `name` is the file's name as messages show it (nullptr: standard input).
// The text of a named file ends in the line of its origin (dump_origin.h):
// its absolute path and the digest of every byte read, the partial record's
// too.
// Reads and writes in blocks: the memory it takes does not grow with the
// file.
Dump DumpEventFile(writer_system::FileHandle events, const char* name);

// "NAME ends in a partial record: N bytes at offset O, not in the text":
// what the dump says of the `rest` bytes after the whole records, which
// end at `offset`; --edit says it too.
void SayPartialRecord(const char* name, unsigned long long rest, unsigned long long offset);
