// What quorvel-make-events needs of the operating system beyond the C
// library: one file per system (make_events_posix.cpp and
// make_events_windows.cpp), chosen by the build.
#pragma once

#include <cstdio>

// Where the usage text sends its reader for the rest: the manual pages,
// or the README.TXT that the Windows zip holds instead.
extern const char kFurtherReading[];

// Sets the process up before anything is read or written, so that a
// failed write is a failed call to report, never an end without a word.
void PrepareProcess();

// Whether records written to standard output would land on a terminal.
bool StandardOutputIsATerminal();

// Whether standard input is a terminal, where nobody types records.
bool StandardInputIsATerminal();

// Makes `stream` pass bytes unchanged (no line-end translation).
void UseBinaryMode(std::FILE* stream);

enum class Sameness {
  kDifferent,
  kSame,
  kUnknown,  // `stream`'s file could not be looked at; errno says why
};
// Whether `path` names the file that `stream` reads: the same file
// whatever name reaches it. A name that does not exist, or that cannot be
// looked at, is not the same file.
Sameness IsSameFile(std::FILE* stream, const char* path);

// Whether `path` names a file that holds at least one byte.
bool HoldsBytes(const char* path);
