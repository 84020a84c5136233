// Process start-up and exit, the break request, and the environment.
#include "platform/platform.h"

#include <signal.h>
#include <unistd.h>

#include "platform/environment_entry.h"
#include "platform/posix/signals.h"

// POSIX leaves declaring the environment to the program; some C libraries
// declare it too.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace platform {

namespace {

volatile sig_atomic_t break_requested = 0;

// Only stores a flag: safe in a handler, and the run ends at the next
// operation boundary, where blocking calls come back early with EINTR.
extern "C" void RecordBreak(int /*signal*/) { break_requested = 1; }

}  // namespace

void StartProcess() {
  // A reader that goes away must show up as a failed write (EPIPE), and a
  // file that reaches the file-size limit as a write that takes less than
  // it was handed (101), not as a death by signal that loses the pending
  // output and the report.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);

  // Ctrl-C. Without SA_RESTART, so that a read or write that waits on a
  // pipe or a terminal returns and the run can end.
  posix::TakeOverSignal(SIGINT, RecordBreak, posix::Restart::kNo);
}

bool BreakRequested() { return break_requested != 0; }

void EndProcess(int status) { _exit(status & 0xFF); }

std::string_view LookUpEnvironment(std::string_view name) {
  std::string_view value;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (EntryNamed(*entry, name, &value)) return value;
  }
  return {};
}

}  // namespace platform
