// A directory's entries on POSIX.
#include "event_path/directory.h"

#include <dirent.h>

#include <cstring>

#include "event_path/event_path.h"

namespace event_path_system {

bool OpenDirectory(const char* name, DirectoryReading* reading) {
  // The host system's "\" is "/" here.
  char native_name[kLongestHostName + 1];
  const std::size_t length = std::strlen(name);
  if (length > kLongestHostName) return false;
  for (std::size_t i = 0; i <= length; ++i) native_name[i] = name[i] == '\\' ? '/' : name[i];
  DIR* entries = opendir(native_name);
  if (entries == nullptr) return false;
  reading->native = entries;
  return true;
}

const char* NextEntryName(DirectoryReading* reading) {
  const dirent* entry = readdir(static_cast<DIR*>(reading->native));
  return entry == nullptr ? nullptr : entry->d_name;
}

void CloseDirectory(DirectoryReading* reading) { closedir(static_cast<DIR*>(reading->native)); }

}  // namespace event_path_system
