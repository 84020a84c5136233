// quorvel-make-events on POSIX: signals set aside, a terminal told by
// isatty, a file known by its device and inode.
#include "make_events_system.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

const char kFurtherReading[] = "See quorvel-make-events(1) and events.ra(5).";

void PrepareProcess() {
  // A file-size limit is a write that fails, to be reported and cleaned up
  // after, not an end without a word that leaves a half-made file; a reader
  // that has gone away is a write that fails with EPIPE, reported as such.
  (void)signal(SIGXFSZ, SIG_IGN);
  (void)signal(SIGPIPE, SIG_IGN);
}

bool StandardOutputIsATerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StandardInputIsATerminal() { return isatty(STDIN_FILENO) == 1; }

void UseBinaryMode(std::FILE*) {}

Sameness IsSameFile(std::FILE* stream, const char* path) {
  struct stat read {};
  struct stat named {};
  if (fstat(fileno(stream), &read) != 0) return Sameness::kUnknown;
  return stat(path, &named) == 0 && read.st_dev == named.st_dev && read.st_ino == named.st_ino
             ? Sameness::kSame
             : Sameness::kDifferent;
}

bool HoldsBytes(const char* path) {
  struct stat named {};
  return stat(path, &named) == 0 && named.st_size > 0;
}
