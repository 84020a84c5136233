// --edit's calls on POSIX: the private copy made with mkstemps, the lock
// taken with flock on a file of its own, and the editor run with
// posix_spawnp, its path one argument, never pasted into a command line.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "writer/platform/posix/edit_copy.h"
#include "writer/platform/posix/temporary_file.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

const bool kTextLinesEndInCrLf = false;
const bool kEditorCommandHasShellEscapes = true;

namespace {

// The copy as the signal handler knows it: its name, and its size and time
// of change once written. Read and written whole, with the signals blocked.
char copy_path[kLongestCopyPath + 1];
volatile bool copy_is_set = false;
struct stat copy_written {};

SystemError LastError() { return {errno, 0}; }

std::size_t Length(const char* text) {
  std::size_t size = 0;
  while (text[size] != '\0') ++size;
  return size;
}

}  // namespace

const char* LookUpEnvironment(const char* name) { return getenv(name); }

SystemError MakeEditCopy(char* path, FileHandle* file) {
  const char* directory = getenv("TMPDIR");
  if (directory == nullptr || directory[0] != '/') directory = "/tmp";
  constexpr char kName[] = "/quorvel-edit-XXXXXX.txt";
  const std::size_t directory_size = Length(directory);
  if (directory_size + sizeof kName > kLongestCopyPath) return {ENAMETOOLONG, 0};
  for (std::size_t i = 0; i < directory_size; ++i) path[i] = directory[i];
  for (std::size_t i = 0; i < sizeof kName; ++i) path[directory_size + i] = kName[i];
  BlockEndingSignals(true);
  // mkstemps makes the file 0600 and never takes a name that exists.
  const int fd = mkostemps(path, 4, O_CLOEXEC);
  const int error = errno;
  if (fd != -1) {
    for (std::size_t i = 0; i <= Length(path); ++i) copy_path[i] = path[i];
    copy_written = {};
    copy_is_set = true;
  }
  BlockEndingSignals(false);
  if (fd == -1) return {error, 0};
  *file = fd;
  return {};
}

SystemError WriteToFile(FileHandle file, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(static_cast<int>(file), bytes, size);
    if (written == -1 && errno == EINTR) continue;
    if (written == -1) return LastError();
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

void CopyWritten(const char* path) {
  BlockEndingSignals(true);
  (void)stat(path, &copy_written);
  BlockEndingSignals(false);
}

void RemoveEditCopy(const char* path) {
  BlockEndingSignals(true);
  (void)unlink(path);
  copy_is_set = false;
  BlockEndingSignals(false);
}

void KeepEditCopy() {
  BlockEndingSignals(true);
  copy_is_set = false;
  BlockEndingSignals(false);
}

void CleanUpEditCopy() {
  if (!copy_is_set) return;
  struct stat now {};
  const bool unchanged = stat(copy_path, &now) == 0 && now.st_size == copy_written.st_size &&
                         now.st_mtim.tv_sec == copy_written.st_mtim.tv_sec &&
                         now.st_mtim.tv_nsec == copy_written.st_mtim.tv_nsec &&
                         now.st_ino == copy_written.st_ino;
  if (unchanged) {
    (void)unlink(copy_path);
    return;
  }
  constexpr char kKept[] = "quorvel-make-events: the edited text is kept in ";
  (void)write(STDERR_FILENO, kKept, sizeof kKept - 1);
  (void)write(STDERR_FILENO, copy_path, Length(copy_path));
  (void)write(STDERR_FILENO, "\n", 1);
}

EditLock TakeEditLock(const char* lock_path, SystemError* error) {
  // Kept open, never closed: the lock ends with the process, however it
  // ends, and a crashed edit leaves nothing that blocks the next one.
  const int fd = open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd == -1) {
    *error = LastError();
    return EditLock::kFailed;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      (void)close(fd);
      return EditLock::kHeld;
    }
    *error = LastError();
    (void)close(fd);
    return EditLock::kFailed;
  }
  return EditLock::kTaken;
}

EditorEnd RunEditor(const char* const* words, std::size_t count, const char* path, int* status,
                    SystemError* error) {
  constexpr std::size_t kMostWords = 64;
  if (count == 0 || count >= kMostWords) {
    *error = {E2BIG, 0};
    return EditorEnd::kNotStarted;
  }
  char* argv[kMostWords + 1];
  for (std::size_t i = 0; i < count; ++i) argv[i] = const_cast<char*>(words[i]);
  argv[count] = const_cast<char*>(path);
  argv[count + 1] = nullptr;
  // The terminal's interrupt and quit reach the editor, which has them;
  // this process waits for it meanwhile. The editor starts with them as
  // the shell gave them to this process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  (void)sigemptyset(&ignore.sa_mask);
  struct sigaction interrupt_before {};
  struct sigaction quit_before {};
  (void)sigaction(SIGINT, &ignore, &interrupt_before);
  (void)sigaction(SIGQUIT, &ignore, &quit_before);
  posix_spawnattr_t attributes;
  (void)posix_spawnattr_init(&attributes);
  sigset_t defaults;
  (void)sigemptyset(&defaults);
  if (interrupt_before.sa_handler != SIG_IGN) (void)sigaddset(&defaults, SIGINT);
  if (quit_before.sa_handler != SIG_IGN) (void)sigaddset(&defaults, SIGQUIT);
  (void)sigaddset(&defaults, SIGHUP);
  (void)sigaddset(&defaults, SIGTERM);
  (void)sigaddset(&defaults, SIGPIPE);
  (void)sigaddset(&defaults, SIGXFSZ);
  (void)posix_spawnattr_setsigdefault(&attributes, &defaults);
  (void)posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], nullptr, &attributes, argv, environ);
  (void)posix_spawnattr_destroy(&attributes);
  EditorEnd end = EditorEnd::kNotStarted;
  if (spawned != 0) {
    *error = {spawned, 0};
  } else {
    int wait_status = 0;
    pid_t reaped = -1;
    do reaped = waitpid(pid, &wait_status, 0);
    while (reaped == -1 && errno == EINTR);
    if (reaped == -1) {
      *error = LastError();
    } else if (WIFSIGNALED(wait_status)) {
      *status = WTERMSIG(wait_status);
      end = EditorEnd::kKilled;
    } else {
      *status = WEXITSTATUS(wait_status);
      end = *status == 0 ? EditorEnd::kSucceeded : EditorEnd::kFailed;
    }
  }
  (void)sigaction(SIGINT, &interrupt_before, nullptr);
  (void)sigaction(SIGQUIT, &quit_before, nullptr);
  return end;
}

const char* DefaultEditor() {
  // Debian's choice of editor, where it is installed, then vi.
  constexpr const char* kPlaces[] = {"/usr/bin/editor", "/bin/editor"};
  for (const char* place : kPlaces) {
    if (access(place, X_OK) == 0) return "editor";
  }
  return "vi";
}

}  // namespace writer_system
