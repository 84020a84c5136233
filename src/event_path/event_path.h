// Where the event file is: the name that quorvel lists and that the record
// writer's --edit edits, made once for both from the host system's home
// directory (the environment variable RA) and, where names carry letter
// case, the directory's entry that matches the name in any case.
//
// Portable: the environment is read by each program's own system layer,
// and a directory's entries by this layer's system part (directory.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "text/short_text.h"

// The environment variable that names the host system's home directory:
// its first entry of exactly this name (upper case), its value as stored.
inline constexpr char kHomeVariableName[] = "RA";
inline constexpr std::string_view kHomeVariable = kHomeVariableName;

inline constexpr char kEventFileBaseName[] = "events.ra";

// The host system's names are at most this long. A longer name is never
// cut, which would open a file the user did not name: it is refused.
inline constexpr std::size_t kLongestHostName = 255;

// A name in the host system's form, "\" its separator, whole: the home
// directory may be as long as a ShortText, and the name made from it is
// never cut here.
struct EventPath {
  char chars[kShortTextCapacity + sizeof kEventFileBaseName - 1];
  std::size_t length = 0;
};

inline std::string_view PathView(const EventPath& path) { return {path.chars, path.length}; }

// `events.ra` in the directory that `home` (the value of RA) names, with a
// backslash put between where `home` lacks one; in the working directory
// when `home` is empty. A home longer than 255 bytes is cut there, and the
// name made from it is then longer than any name that opens.
EventPath EventFilePath(std::string_view home);

// When no file of the exact name `wanted` exists: the entry of its
// directory whose name matches its last component without regard to
// ASCII case (a host system under an emulator writes "EVENTS.RA"). Of
// several matches the byte-wise smallest wins, so that the choice never
// depends on directory order; directory components are taken as they
// stand. False when none matches, when the directory cannot be read, when
// `wanted` is not a name that opens (empty, too long, a zero byte in it),
// and always on a system whose names carry no case.
bool FindLetterCaseMatch(std::string_view wanted, EventPath* match);

// `path` with the system's own separator for the host system's "\", and a
// zero byte after it, for a program that opens it with the system's calls.
// False when it is not a name that opens.
bool NativeEventPath(const EventPath& path, char (&native)[sizeof EventPath::chars + 1]);
