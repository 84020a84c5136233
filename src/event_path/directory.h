// The event path's system part: the entries of a directory, read once from
// the first to the last, on a system whose file names carry letter case
// (letter_case.h says whether this one's do).
#pragma once

#include "event_path/letter_case.h"

namespace event_path_system {

struct DirectoryReading {
  void* native = nullptr;  // the system's own
};

// Opens the directory `name` (a zero-ended name, "\" or "/" its separator).
bool OpenDirectory(const char* name, DirectoryReading* reading);
// The next entry's name, zero-ended, valid until the next call; nullptr at
// the end.
const char* NextEntryName(DirectoryReading* reading);
void CloseDirectory(DirectoryReading* reading);

}  // namespace event_path_system
