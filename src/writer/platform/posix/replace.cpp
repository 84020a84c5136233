// Replacing a file on POSIX: mkstemp in its directory, the old file's
// owner, attributes and permissions given to the new one, the records
// written as they come, fsync, rename, and fsync of the directory, which
// makes the rename itself durable.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/limits.h>
#include <string.h>
#include <sys/xattr.h>
#endif

#include "writer/platform/posix/temporary_file.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

namespace {

// The name the signal handler removes; a pointer is read and written whole.
const char* volatile temporary_to_remove = nullptr;

bool Fail(ReplaceFailure* failure, ReplaceStep step, int number = errno) {
  failure->step = step;
  failure->error = {number, 0};
  return false;
}

bool Refuse(ReplaceFailure* failure, ReplaceStep step) {
  failure->step = step;
  failure->error = {};
  return false;
}

std::size_t LengthOf(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// The length of the directory part of `path`, its separator included (0
// for a bare name).
std::size_t DirectoryLength(const char* path) {
  std::size_t length = 0;
  for (std::size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/') length = i + 1;
  }
  return length;
}

mode_t CreationMode() {
  // umask can only be read by setting it; the writer has one thread.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

#ifdef __linux__

// The extended attributes of a file, the ACL among them (as
// system.posix_acl_access): the names the process may see, each ended by
// a NUL, as flistxattr gives them, in memory the caller frees. A file
// system without attributes has none.
struct AttributeList {
  char* names = nullptr;
  std::size_t size = 0;
};

bool ListAttributes(int fd, AttributeList* list) {
  list->names = static_cast<char*>(malloc(XATTR_LIST_MAX));
  if (list->names == nullptr) {
    errno = ENOMEM;
    return false;
  }
  const ssize_t size = flistxattr(fd, list->names, XATTR_LIST_MAX);
  if (size == -1 && errno != ENOTSUP) return false;
  list->size = size == -1 ? 0 : static_cast<std::size_t>(size);
  return true;
}

bool Lists(const AttributeList& list, const char* name) {
  for (std::size_t at = 0; at < list.size; at += LengthOf(list.names + at) + 1) {
    if (strcmp(list.names + at, name) == 0) return true;
  }
  return false;
}

// A value of an attribute, in memory of XATTR_SIZE_MAX bytes.
struct AttributeValue {
  char* bytes = nullptr;
  ssize_t size = -1;
};

// The value of attribute `name`; false when the file has none (ENODATA)
// or it cannot be read.
bool ValueOf(int fd, const char* name, AttributeValue* value) {
  value->size = fgetxattr(fd, name, value->bytes, XATTR_SIZE_MAX);
  return value->size != -1;
}

// Gives the new file every extended attribute of the old, and no other:
// a default ACL of the directory, which the new file took when it was
// made, goes again when the old file had no ACL. An attribute the new
// file already has with the same value (a security label given at its
// making) is left alone.
bool CopyAttributesOf(int old_fd, int new_fd, const AttributeList& old_list,
                      const AttributeList& new_list, AttributeValue* value,
                      AttributeValue* new_value, ReplaceFailure* failure) {
  for (std::size_t at = 0; at < old_list.size; at += LengthOf(old_list.names + at) + 1) {
    const char* const name = old_list.names + at;
    failure->attribute = name;
    if (!ValueOf(old_fd, name, value)) {
      // Gone since it was listed: nothing to copy.
      if (errno == ENODATA) continue;
      return Fail(failure, ReplaceStep::kReadOldAttribute);
    }
    if (Lists(new_list, name)) {
      const bool has = ValueOf(new_fd, name, new_value);
      if (!has && errno != ENODATA) return Fail(failure, ReplaceStep::kReadNewAttribute);
      if (has && new_value->size == value->size &&
          memcmp(new_value->bytes, value->bytes, static_cast<std::size_t>(value->size)) == 0) {
        continue;
      }
    }
    if (fsetxattr(new_fd, name, value->bytes, static_cast<std::size_t>(value->size), 0) != 0) {
      return Fail(failure, ReplaceStep::kGiveAttribute);
    }
  }
  for (std::size_t at = 0; at < new_list.size; at += LengthOf(new_list.names + at) + 1) {
    const char* const name = new_list.names + at;
    if (Lists(old_list, name)) continue;
    failure->attribute = name;
    if (fremovexattr(new_fd, name) != 0 && errno != ENODATA) {
      return Fail(failure, ReplaceStep::kTakeAttribute);
    }
  }
  failure->attribute = nullptr;
  return true;
}

// The attribute names of a failure outlive the lists: they are copied here.
char failed_attribute[XATTR_NAME_MAX + 1];

bool CopyAttributes(int old_fd, int new_fd, ReplaceFailure* failure) {
  AttributeList old_list;
  AttributeList new_list;
  AttributeValue value;
  AttributeValue new_value;
  bool copied = false;
  value.bytes = static_cast<char*>(malloc(XATTR_SIZE_MAX));
  new_value.bytes = static_cast<char*>(malloc(XATTR_SIZE_MAX));
  if (!ListAttributes(old_fd, &old_list)) {
    Fail(failure, ReplaceStep::kListOldAttributes);
  } else if (!ListAttributes(new_fd, &new_list)) {
    Fail(failure, ReplaceStep::kListNewAttributes);
  } else if (value.bytes == nullptr || new_value.bytes == nullptr) {
    Fail(failure, ReplaceStep::kReadOldAttribute, ENOMEM);
  } else {
    copied = CopyAttributesOf(old_fd, new_fd, old_list, new_list, &value, &new_value, failure);
  }
  if (failure->attribute != nullptr) {
    const std::size_t length = LengthOf(failure->attribute);
    for (std::size_t i = 0; i <= length && i < sizeof failed_attribute; ++i) {
      failed_attribute[i] = failure->attribute[i];
    }
    failure->attribute = failed_attribute;
  }
  free(old_list.names);
  free(new_list.names);
  free(value.bytes);
  free(new_value.bytes);
  return copied;
}

#else

// Elsewhere the permissions are the mode alone.
bool CopyAttributes(int, int, ReplaceFailure*) { return true; }

#endif

// The new file's owner, attributes and permissions; false with `failure`
// set otherwise. `old_fd` is the old file, or -1.
bool GiveWhatItKeeps(int fd, int old_fd, const struct stat* old, ReplaceFailure* failure) {
  struct stat made {};
  if (fstat(fd, &made) != 0) return Fail(failure, ReplaceStep::kLookAtTheNewFile);
  // The owner first: changing it may clear the set-user-ID and
  // set-group-ID bits, which the mode then puts back. A user who may write
  // the old file but does not own it ends here: the new file would be
  // theirs.
  if (old != nullptr && (made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
      fchown(fd, old->st_uid, old->st_gid) != 0) {
    return Fail(failure, ReplaceStep::kGiveTheOwner);
  }
  if (old != nullptr && !CopyAttributes(old_fd, fd, failure)) return false;
  // Last, so that the mode is the old one whatever the ACL set: on a file
  // with an ACL the group bits are its mask, which this sets as it was.
  const mode_t mode = old != nullptr ? old->st_mode & 07777 : CreationMode();
  if (fchmod(fd, mode) != 0) return Fail(failure, ReplaceStep::kSetPermissions);
  return true;
}

// Whether the existing file `old` at `path` may be replaced; `old_fd` is
// then open on it, for its attributes.
bool MayReplace(const char* path, const struct stat& old, int* old_fd, ReplaceFailure* failure) {
  if (!S_ISREG(old.st_mode)) {
    return Refuse(failure, S_ISLNK(old.st_mode)   ? ReplaceStep::kIsSymbolicLink
                           : S_ISDIR(old.st_mode) ? ReplaceStep::kIsDirectory
                                                  : ReplaceStep::kIsNotARegularFile);
  }
  // A new file would take this name alone, and leave the others with the
  // old records.
  if (old.st_nlink > 1) {
    failure->names = old.st_nlink;
    return Refuse(failure, ReplaceStep::kHasOtherNames);
  }
  // Not followed, and never waiting: the file looked at above, or none.
  *old_fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat opened {};
  if (*old_fd == -1) return Fail(failure, ReplaceStep::kOpenTheOldFile);
  if (fstat(*old_fd, &opened) != 0) return Fail(failure, ReplaceStep::kLookAtTheOldFile);
  if (opened.st_dev != old.st_dev || opened.st_ino != old.st_ino) {
    return Refuse(failure, ReplaceStep::kOldFileChanged);
  }
  return true;
}

// Makes the new file beside `path`, under a hidden name of its own, never
// longer than any name the directory takes, whatever the file's name; the
// signal handler knows it from the moment it exists.
bool MakeNewFile(const char* path, Replacement* replacement, ReplaceFailure* failure) {
  constexpr char kStem[] = ".quorvel-XXXXXX";
  const std::size_t directory = DirectoryLength(path);
  replacement->temporary = static_cast<char*>(malloc(directory + sizeof kStem));
  if (replacement->temporary == nullptr) return Fail(failure, ReplaceStep::kMakeTheNewFile, ENOMEM);
  for (std::size_t i = 0; i < directory; ++i) replacement->temporary[i] = path[i];
  for (std::size_t i = 0; i < sizeof kStem; ++i) replacement->temporary[directory + i] = kStem[i];
  BlockEndingSignals(true);
  const int fd = mkostemp(replacement->temporary, O_CLOEXEC);
  const int error = errno;
  if (fd != -1) SetTemporaryFile(replacement->temporary);
  BlockEndingSignals(false);
  if (fd == -1) {
    free(replacement->temporary);
    replacement->temporary = nullptr;
    return Fail(failure, ReplaceStep::kMakeTheNewFile, error);
  }
  replacement->file = fd;
  return true;
}

// Forgets the new file's name, once it is renamed or removed.
void ForgetNewFile(Replacement* replacement) {
  free(replacement->temporary);
  replacement->temporary = nullptr;
  replacement->file = kNoFile;
}

}  // namespace

void SetTemporaryFile(const char* name) { temporary_to_remove = name; }

void RemoveTemporaryFile() {
  const char* const name = temporary_to_remove;
  if (name != nullptr) (void)unlink(name);
}

bool BeginReplace(const char* path, Replacement* replacement, ReplaceFailure* failure) {
  *replacement = {};
  replacement->path = path;
  struct stat old {};
  const bool exists = lstat(path, &old) == 0;
  if (!exists && errno != ENOENT) return Fail(failure, ReplaceStep::kLookAtIt);
  int old_fd = -1;
  if (exists && !MayReplace(path, old, &old_fd, failure)) {
    if (old_fd != -1) close(old_fd);
    return false;
  }
  if (!MakeNewFile(path, replacement, failure)) {
    if (old_fd != -1) close(old_fd);
    return false;
  }
  const bool given = GiveWhatItKeeps(static_cast<int>(replacement->file), old_fd,
                                     exists ? &old : nullptr, failure);
  if (old_fd != -1) close(old_fd);
  if (!given) AbandonReplace(replacement);
  return given;
}

bool WriteReplacement(Replacement* replacement, const char* bytes, std::size_t size,
                      ReplaceFailure* failure) {
  while (size > 0) {
    const ssize_t written = write(static_cast<int>(replacement->file), bytes, size);
    if (written == -1 && errno == EINTR) continue;
    if (written <= 0) return Fail(failure, ReplaceStep::kWriteTheNewFile);
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

ReplaceEnd FinishReplace(Replacement* replacement, ReplaceFailure* failure) {
  const int fd = static_cast<int>(replacement->file);
  if (fsync(fd) != 0) {
    Fail(failure, ReplaceStep::kSyncTheNewFile);
    AbandonReplace(replacement);
    return ReplaceEnd::kFailed;
  }
  // Not retried on EINTR: the descriptor is gone whatever close says.
  replacement->file = kNoFile;
  if (close(fd) != 0) {
    Fail(failure, ReplaceStep::kWriteTheNewFile);
    AbandonReplace(replacement);
    return ReplaceEnd::kFailed;
  }
  BlockEndingSignals(true);
  const bool renamed = rename(replacement->temporary, replacement->path) == 0;
  const int error = errno;
  if (renamed) SetTemporaryFile(nullptr);
  BlockEndingSignals(false);
  if (!renamed) {
    Fail(failure, ReplaceStep::kRename, error);
    AbandonReplace(replacement);
    return ReplaceEnd::kFailed;
  }
  const std::size_t directory = DirectoryLength(replacement->path);
  // The directory's name is the new file's, up to its own.
  replacement->temporary[directory == 0 ? 1 : directory] = '\0';
  if (directory == 0) replacement->temporary[0] = '.';
  const int directory_fd = open(replacement->temporary, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // EINVAL: a file system that has nothing to sync for a directory.
  const bool durable = directory_fd != -1 && (fsync(directory_fd) == 0 || errno == EINVAL);
  if (!durable) Fail(failure, ReplaceStep::kSyncTheDirectory);
  if (directory_fd != -1) close(directory_fd);
  ForgetNewFile(replacement);
  return durable ? ReplaceEnd::kDone : ReplaceEnd::kDoneButNotDurable;
}

void AbandonReplace(Replacement* replacement) {
  if (replacement->file != kNoFile) (void)close(static_cast<int>(replacement->file));
  if (replacement->temporary != nullptr) {
    BlockEndingSignals(true);
    (void)unlink(replacement->temporary);
    SetTemporaryFile(nullptr);
    BlockEndingSignals(false);
  }
  ForgetNewFile(replacement);
}

}  // namespace writer_system
