// Replacing a file as a whole, so that a reader finds either the old bytes
// or all of the new ones, never a part, and a failure leaves the old file.
#pragma once

#include <string>
#include <string_view>

enum class Replacement {
  kDone,
  kFailed,             // the file is as it was
  kDoneButNotDurable,  // the file was replaced; its directory could not be synced
};

// Writes `bytes` to a new file in the directory of `path`, syncs it to
// disk, and renames it over `path`. The new file gets the old one's
// permissions (and on POSIX its owner and group), or for a new name what
// the process makes files with. `path` must be a regular file or not exist:
// a directory, a symbolic link or a device is refused, never replaced.
// On kFailed or kDoneButNotDurable, `failure` says what failed, in the
// system's words.
Replacement ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                                  std::string* failure);
