// Replacing a file on POSIX, in its directory alone: the directory is
// opened once, and every step after is taken relative to it (the look at
// the old file, the new file made exclusively, the rename, the sync of the
// directory, the removal of the new file on failure), so that a directory
// swapped for another anywhere on the path cannot move the new file, nor
// give it what a file elsewhere has. The records are written as they
// come; then the new file takes the old one's owner, mode and extended
// attributes, in that order, since a write clears capabilities and
// set-id bits and a change of owner clears them too; then fsync, rename,
// and fsync of the directory, which makes the rename itself durable.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

#ifdef __linux__
#include <linux/limits.h>
#include <string.h>
#include <sys/xattr.h>
#endif

#include "writer/platform/posix/temporary_file.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

namespace {

// The name the signal handler removes, in the directory it lies in; each
// is read and written whole, and both are set with the signals blocked.
const char* volatile temporary_to_remove = nullptr;
volatile int temporary_directory = -1;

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

// Why the directory of the replace could not be opened to be read, and so
// cannot be synced; 0 when it could.
int unreadable_directory = 0;

// The directory of `path`, opened once for every step of the replace. To
// read it (for its sync) where it may be read; a directory that may be
// written and searched but not read is still one to work in, and only its
// sync fails, after the rename.
int OpenDirectoryOf(const char* path, std::size_t directory_length) {
  char* const name = static_cast<char*>(malloc(directory_length + 2));
  if (name == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  for (std::size_t i = 0; i < directory_length; ++i) name[i] = path[i];
  if (directory_length == 0) name[directory_length++] = '.';
  name[directory_length] = '\0';
  int fd = open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  unreadable_directory = 0;
#ifdef O_PATH
  if (fd == -1 && errno == EACCES) {
    unreadable_directory = errno;
    fd = open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
#endif
  const int error = errno;
  free(name);
  errno = error;
  return fd;
}

// Whether the existing file `old`, `name` in `directory`, may be replaced;
// `old_fd` is then open on it, for what it has.
bool MayReplace(int directory, const char* name, const struct stat& old, int* old_fd,
                ReplaceFailure* failure) {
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
  *old_fd = openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat opened {};
  if (*old_fd == -1) return Fail(failure, ReplaceStep::kOpenTheOldFile);
  if (fstat(*old_fd, &opened) != 0) return Fail(failure, ReplaceStep::kLookAtTheOldFile);
  if (opened.st_dev != old.st_dev || opened.st_ino != old.st_ino) {
    return Refuse(failure, ReplaceStep::kOldFileChanged);
  }
  return true;
}

// A hidden name of the new file's own, as long as any name made here,
// never longer than a name the directory takes, whatever the file's.
constexpr char kStem[] = ".quorvel-";
constexpr std::size_t kUniquePart = 6;
constexpr std::size_t kTemporaryLength = sizeof kStem - 1 + kUniquePart;
// Tries before a directory that has every name is given up.
constexpr int kNameTries = 100;

// The next of the names tried: letters and digits from a sequence that
// starts where the process, the time and the stack put it.
void NextName(unsigned long long* state, char* name) {
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
  unsigned long long bits = *state >> 16;
  for (std::size_t i = 0; i < sizeof kStem - 1; ++i) name[i] = kStem[i];
  for (std::size_t i = 0; i < kUniquePart; ++i) {
    name[sizeof kStem - 1 + i] = kLetters[bits % (sizeof kLetters - 1)];
    bits /= sizeof kLetters - 1;
  }
  name[kTemporaryLength] = '\0';
}

// Makes the new file in `directory`, exclusively, never through a link;
// the signal handler knows it from the moment it exists. A new name is
// made with 0666 and left so: the system then gives it what it gives any
// new file there, its directory's default ACL or the umask, as a shell's
// > would. A replacement is made for its owner alone until it takes the
// old file's mode, after its bytes.
bool MakeNewFile(int directory, bool replacing, Replacement* replacement, ReplaceFailure* failure) {
  replacement->temporary = static_cast<char*>(malloc(kTemporaryLength + 1));
  if (replacement->temporary == nullptr) return Fail(failure, ReplaceStep::kMakeTheNewFile, ENOMEM);
  struct timespec now {};
  (void)clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long state = static_cast<unsigned long long>(getpid()) << 32 ^
                             static_cast<unsigned long long>(now.tv_nsec) ^
                             static_cast<unsigned long long>(now.tv_sec) << 20 ^
                             reinterpret_cast<std::uintptr_t>(&state);
  const mode_t mode = replacing ? 0600 : 0666;
  int fd = -1;
  int error = EEXIST;
  for (int tries = 0; fd == -1 && error == EEXIST && tries < kNameTries; ++tries) {
    NextName(&state, replacement->temporary);
    BlockEndingSignals(true);
    fd = openat(directory, replacement->temporary,
                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    error = errno;
    if (fd != -1) SetTemporaryFile(directory, replacement->temporary);
    BlockEndingSignals(false);
  }
  if (fd == -1) {
    free(replacement->temporary);
    replacement->temporary = nullptr;
    return Fail(failure, ReplaceStep::kMakeTheNewFile, error);
  }
  replacement->file = fd;
  return true;
}

// The new file `fd` takes what the old file `old_fd` has now: its owner,
// then its mode with the set-id and sticky bits, then its extended
// attributes (its ACL and its capabilities among them). False with
// `failure` set otherwise.
bool GiveWhatItKeeps(int fd, int old_fd, ReplaceFailure* failure) {
  struct stat old {};
  struct stat made {};
  if (fstat(old_fd, &old) != 0) return Fail(failure, ReplaceStep::kLookAtTheOldFile);
  if (fstat(fd, &made) != 0) return Fail(failure, ReplaceStep::kLookAtTheNewFile);
  // A user who may write the old file but does not own it ends here: the
  // new file would be theirs.
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      fchown(fd, old.st_uid, old.st_gid) != 0) {
    return Fail(failure, ReplaceStep::kGiveTheOwner);
  }
  // On a file with an ACL the group bits are its mask, which this sets as
  // it was; the ACL itself comes with the attributes.
  const mode_t mode = old.st_mode & 07777;
  if (fchmod(fd, mode) != 0) return Fail(failure, ReplaceStep::kSetPermissions);
  if (!CopyAttributes(old_fd, fd, failure)) return false;
  // The system may have taken bits away where it lets a user set them but
  // not keep them (a set-group-ID bit of a group the user is not in).
  struct stat given {};
  if (fstat(fd, &given) != 0) return Fail(failure, ReplaceStep::kLookAtTheNewFile);
  if ((given.st_mode & 07777) != mode) return Refuse(failure, ReplaceStep::kModeNotKept);
  return true;
}

// Forgets the new file's name, once it is renamed or removed, and closes
// the directory and the old file.
void ForgetNewFile(Replacement* replacement) {
  free(replacement->temporary);
  replacement->temporary = nullptr;
  replacement->file = kNoFile;
  if (replacement->old_file != kNoFile) (void)close(static_cast<int>(replacement->old_file));
  replacement->old_file = kNoFile;
  if (replacement->directory != kNoFile) (void)close(static_cast<int>(replacement->directory));
  replacement->directory = kNoFile;
}

}  // namespace

void SetTemporaryFile(int directory, const char* name) {
  temporary_directory = directory;
  temporary_to_remove = name;
}

void RemoveTemporaryFile() {
  const char* const name = temporary_to_remove;
  if (name != nullptr) (void)unlinkat(temporary_directory, name, 0);
}

bool BeginReplace(const char* path, Replacement* replacement, ReplaceFailure* failure) {
  *replacement = {};
  replacement->path = path;
  const std::size_t directory_length = DirectoryLength(path);
  const char* const name = path + directory_length;
  const int directory = OpenDirectoryOf(path, directory_length);
  if (directory == -1) return Fail(failure, ReplaceStep::kMakeTheNewFile);
  replacement->directory = directory;
  // A name that ends in a separator names a directory, whatever it is.
  if (*name == '\0') {
    ForgetNewFile(replacement);
    return Refuse(failure, ReplaceStep::kIsDirectory);
  }
  struct stat old {};
  const bool exists = fstatat(directory, name, &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) {
    Fail(failure, ReplaceStep::kLookAtIt);
    ForgetNewFile(replacement);
    return false;
  }
  int old_fd = -1;
  const bool may = !exists || MayReplace(directory, name, old, &old_fd, failure);
  replacement->old_file = old_fd;
  if (!may || !MakeNewFile(directory, exists, replacement, failure)) {
    ForgetNewFile(replacement);
    return false;
  }
  return true;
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
  const int directory = static_cast<int>(replacement->directory);
  if (replacement->old_file != kNoFile &&
      !GiveWhatItKeeps(fd, static_cast<int>(replacement->old_file), failure)) {
    AbandonReplace(replacement);
    return ReplaceEnd::kFailed;
  }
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
  const bool renamed = renameat(directory, replacement->temporary, directory,
                                replacement->path + DirectoryLength(replacement->path)) == 0;
  const int error = errno;
  if (renamed) SetTemporaryFile(-1, nullptr);
  BlockEndingSignals(false);
  if (!renamed) {
    Fail(failure, ReplaceStep::kRename, error);
    AbandonReplace(replacement);
    return ReplaceEnd::kFailed;
  }
  // EINVAL: a file system that has nothing to sync for a directory.
  const bool durable = unreadable_directory == 0 && (fsync(directory) == 0 || errno == EINVAL);
  if (!durable) {
    Fail(failure, ReplaceStep::kSyncTheDirectory,
         unreadable_directory != 0 ? unreadable_directory : errno);
  }
  ForgetNewFile(replacement);
  return durable ? ReplaceEnd::kDone : ReplaceEnd::kDoneButNotDurable;
}

void AbandonReplace(Replacement* replacement) {
  if (replacement->file != kNoFile) (void)close(static_cast<int>(replacement->file));
  if (replacement->temporary != nullptr) {
    BlockEndingSignals(true);
    (void)unlinkat(static_cast<int>(replacement->directory), replacement->temporary, 0);
    SetTemporaryFile(-1, nullptr);
    BlockEndingSignals(false);
  }
  ForgetNewFile(replacement);
}

}  // namespace writer_system
