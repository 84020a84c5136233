// The record writer's process on POSIX: signals set aside or turned into a
// cleanup, memory from the C library's allocator, and the system's words
// for its error numbers.
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include "writer/platform/posix/edit_copy.h"
#include "writer/platform/posix/temporary_file.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

const char kFurtherReading[] = "See quorvel-make-events(1) and events.ra(5).";
const char kProgramName[] = "quorvel-make-events";

namespace {

// The signals that end a run and leave the cleanup to it: the new file of
// a replace that has not ended is removed, then the signal ends the
// process as it would have.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

void RemoveAndEnd(int signal_number) {
  RemoveTemporaryFile();
  CleanUpEditCopy();
  (void)signal(signal_number, SIG_DFL);
  (void)raise(signal_number);
}

}  // namespace

void PrepareProcess() {
  // A file-size limit is a write that fails, to be reported and cleaned up
  // after, not an end without a word that leaves a half-made file; a reader
  // that has gone away is a write that fails with EPIPE, reported as such.
  (void)signal(SIGXFSZ, SIG_IGN);
  (void)signal(SIGPIPE, SIG_IGN);
  // A signal that the process was started with ignored stays ignored.
  for (const int signal_number : kEndingSignals) {
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    (void)sigemptyset(&action.sa_mask);
    for (const int blocked : kEndingSignals) (void)sigaddset(&action.sa_mask, blocked);
    struct sigaction before {};
    if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      (void)sigaction(signal_number, &action, nullptr);
    }
  }
}

void BlockEndingSignals(bool blocked) {
  sigset_t set;
  (void)sigemptyset(&set);
  for (const int signal_number : kEndingSignals) (void)sigaddset(&set, signal_number);
  (void)sigprocmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void* AllocateMemory(std::size_t size) { return malloc(size); }
void* ResizeMemory(void* memory, std::size_t size) { return realloc(memory, size); }
void FreeMemory(void* memory) { free(memory); }

std::size_t SystemErrorText(const SystemError& error, char* text, std::size_t room) {
  const char* const words = strerror(error.number);
  std::size_t size = 0;
  while (size < room && words[size] != '\0') {
    text[size] = words[size];
    ++size;
  }
  return size;
}

}  // namespace writer_system
