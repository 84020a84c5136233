// Installing the break handlers.
#include "platform/posix/signals.h"

#include <signal.h>

namespace platform::posix {

void TakeOverSignal(int signal, void (*handler)(int), Restart restart) {
  struct sigaction previous = {};
  if (sigaction(signal, nullptr, &previous) != 0) return;
  if (previous.sa_handler == SIG_IGN) return;

  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = restart == Restart::kYes ? SA_RESTART : 0;
  if (sigaction(signal, &action, nullptr) != 0) return;

  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace platform::posix
