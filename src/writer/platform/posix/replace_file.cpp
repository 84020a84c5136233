// Replacing a file on POSIX: mkstemp in its directory, the old file's
// owner, attributes and permissions given to the new one, fsync, rename,
// and fsync of the directory, which makes the rename itself durable.
#include "writer/platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/limits.h>
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string SystemSays(const std::string& what) { return what + ": " + std::strerror(errno); }

// The directory part of `path`, its separator included ("" for a bare name).
std::string DirectoryPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

mode_t CreationMode() {
  // umask can only be read by setting it; the tool has one thread.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written == -1 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

#ifdef __linux__

// The extended attributes of a file, the ACL among them (as
// system.posix_acl_access): the names the process may see, each ended by
// a NUL, as flistxattr gives them. A file system without attributes has
// none.
bool ListAttributes(int fd, std::string* names) {
  names->resize(XATTR_LIST_MAX);
  const ssize_t size = flistxattr(fd, names->data(), names->size());
  if (size == -1 && errno != ENOTSUP) return false;
  names->resize(size == -1 ? 0 : static_cast<std::size_t>(size));
  return true;
}

// The value of attribute `name`; false when the file has none (ENODATA)
// or it cannot be read.
bool ValueOf(int fd, const char* name, std::string* value) {
  value->resize(XATTR_SIZE_MAX);
  const ssize_t size = fgetxattr(fd, name, value->data(), value->size());
  if (size == -1) return false;
  value->resize(static_cast<std::size_t>(size));
  return true;
}

// The names of a list from ListAttributes, one by one.
std::vector<std::string_view> NamesIn(std::string_view list) {
  std::vector<std::string_view> names;
  while (!list.empty()) {
    const std::size_t end = list.find('\0');
    names.push_back(list.substr(0, end));
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
  }
  return names;
}

bool Lists(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Gives the new file every extended attribute of the old, and no other:
// a default ACL of the directory, which the new file took when it was
// made, goes again when the old file had no ACL. An attribute the new
// file already has with the same value (a security label given at its
// making) is left alone.
bool CopyAttributes(int old_fd, int new_fd, std::string* failure) {
  std::string old_names;
  std::string new_names;
  if (!ListAttributes(old_fd, &old_names)) {
    *failure = SystemSays("cannot list the old file's extended attributes");
    return false;
  }
  if (!ListAttributes(new_fd, &new_names)) {
    *failure = SystemSays("cannot list the new file's extended attributes");
    return false;
  }
  const std::vector<std::string_view> old_list = NamesIn(old_names);
  const std::vector<std::string_view> new_list = NamesIn(new_names);
  std::string value;
  std::string new_value;
  for (const std::string_view listed : old_list) {
    const std::string name(listed);
    if (!ValueOf(old_fd, name.c_str(), &value)) {
      // Gone since it was listed: nothing to copy.
      if (errno == ENODATA) continue;
      *failure = SystemSays("cannot read the old file's attribute " + name);
      return false;
    }
    if (Lists(new_list, name)) {
      const bool has = ValueOf(new_fd, name.c_str(), &new_value);
      if (!has && errno != ENODATA) {
        *failure = SystemSays("cannot read the new file's attribute " + name);
        return false;
      }
      if (has && new_value == value) continue;
    }
    if (fsetxattr(new_fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      *failure = SystemSays("cannot give the new file the attribute " + name);
      return false;
    }
  }
  for (const std::string_view listed : new_list) {
    if (Lists(old_list, listed)) continue;
    const std::string name(listed);
    if (fremovexattr(new_fd, name.c_str()) != 0 && errno != ENODATA) {
      *failure = SystemSays("cannot take the attribute " + name + " from the new file");
      return false;
    }
  }
  return true;
}

#else

// Elsewhere the permissions are the mode alone.
bool CopyAttributes(int, int, std::string*) { return true; }

#endif

// The new file's bytes, owner, attributes and permissions, on disk; false
// with `failure` set otherwise. `old_fd` is the old file, or -1.
bool FillNewFile(int fd, int old_fd, const struct stat* old, std::string_view bytes,
                 std::string* failure) {
  struct stat made {};
  if (fstat(fd, &made) != 0) {
    *failure = SystemSays("cannot look at the new file");
    return false;
  }
  // The owner first: changing it may clear the set-user-ID and
  // set-group-ID bits, which the mode then puts back. A user who may write
  // the old file but does not own it ends here: the new file would be
  // theirs.
  if (old != nullptr && (made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
      fchown(fd, old->st_uid, old->st_gid) != 0) {
    *failure = SystemSays("cannot give the new file the owner and group of the old");
    return false;
  }
  if (old != nullptr && !CopyAttributes(old_fd, fd, failure)) return false;
  // Last, so that the mode is the old one whatever the ACL set: on a file
  // with an ACL the group bits are its mask, which this sets as it was.
  const mode_t mode = old != nullptr ? old->st_mode & 07777 : CreationMode();
  if (fchmod(fd, mode) != 0) {
    *failure = SystemSays("cannot set the new file's permissions");
    return false;
  }
  if (!WriteAll(fd, bytes)) {
    *failure = SystemSays("cannot write the new file");
    return false;
  }
  if (fsync(fd) != 0) {
    *failure = SystemSays("cannot write the new file to disk");
    return false;
  }
  return true;
}

// Why the existing file `old` at `path` is not replaced, or "" when it
// may be; `old_fd` is then open on it, for its attributes.
std::string Refusal(const std::string& path, const struct stat& old, int* old_fd) {
  if (!S_ISREG(old.st_mode)) {
    return S_ISLNK(old.st_mode)   ? "it is a symbolic link: name the file it points to"
           : S_ISDIR(old.st_mode) ? "it is a directory"
                                  : "it is not a regular file";
  }
  // A new file would take this name alone, and leave the others with the
  // old records.
  if (old.st_nlink > 1) {
    return "it has " + std::to_string(old.st_nlink) +
           " names (hard links), which a new file would part: the other names would keep the "
           "old records";
  }
  // Not followed, and never waiting: the file looked at above, or none.
  *old_fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat opened {};
  if (*old_fd == -1) return SystemSays("cannot open it to read what it has");
  if (fstat(*old_fd, &opened) != 0) return SystemSays("cannot look at it");
  if (opened.st_dev != old.st_dev || opened.st_ino != old.st_ino) {
    return "it changed while it was looked at";
  }
  return "";
}

}  // namespace

Replacement ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                                  std::string* failure) {
  struct stat old {};
  const bool exists = lstat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    *failure = SystemSays("cannot look at it");
    return Replacement::kFailed;
  }
  int old_fd = -1;
  if (exists) {
    *failure = Refusal(path, old, &old_fd);
    if (!failure->empty()) {
      if (old_fd != -1) close(old_fd);
      return Replacement::kFailed;
    }
  }

  const std::string directory = DirectoryPrefix(path);
  // A hidden name of its own beside the file, never longer than any name
  // the directory takes, whatever the file's name.
  std::string temporary = directory + ".quorvel-XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd == -1) {
    *failure = SystemSays("cannot make a new file beside it");
    if (old_fd != -1) close(old_fd);
    return Replacement::kFailed;
  }
  const bool filled = FillNewFile(fd, old_fd, exists ? &old : nullptr, bytes, failure);
  if (old_fd != -1) close(old_fd);
  // Not retried on EINTR: the descriptor is gone whatever close says.
  const bool closed = close(fd) == 0;
  if (filled && !closed) *failure = SystemSays("cannot write the new file");
  if (!filled || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
    if (filled && closed) *failure = SystemSays("cannot rename the new file over it");
    (void)unlink(temporary.c_str());
    return Replacement::kFailed;
  }

  const std::string synced = directory.empty() ? std::string(".") : directory;
  const int directory_fd = open(synced.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // EINVAL: a file system that has nothing to sync for a directory.
  const bool durable = directory_fd != -1 && (fsync(directory_fd) == 0 || errno == EINVAL);
  if (!durable) *failure = SystemSays("cannot sync its directory to disk");
  if (directory_fd != -1) close(directory_fd);
  return durable ? Replacement::kDone : Replacement::kDoneButNotDurable;
}
