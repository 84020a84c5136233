// The console screen: the controlling terminal, opened by name so that it
// is reached whatever standard output is redirected to.
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/descriptors.h"
#include "platform/posix/signals.h"

namespace platform {

namespace {

int screen = -1;  // -1 when there is no terminal (cron, a service, CI)
volatile sig_atomic_t screen_break = 0;

// Only stores a flag; the screen writer looks at it after each write.
extern "C" void RecordScreenBreak(int /*signal*/) { screen_break = 1; }

}  // namespace

void OpenScreen() {
  // Ctrl-\ plays the screen break key. With SA_RESTART: when it is pressed
  // later it changes nothing, not even an interrupted read.
  posix::TakeOverSignal(SIGQUIT, RecordScreenBreak, posix::Restart::kYes);

  int fd;
  do fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  while (fd == -1 && errno == EINTR && !BreakRequested());
  if (fd == -1) return;
  screen = posix::MoveAboveStandardDescriptors(fd);
}

void WriteScreen(std::string_view text) {
  if (screen == -1) return;
  // The screen cannot fail: what the terminal will not take is dropped.
  while (!text.empty()) {
    const ssize_t written = write(screen, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == -1 && errno == EINTR && !BreakRequested()) continue;
    return;
  }
}

bool TakeScreenBreak() {
  if (screen_break == 0) return false;
  screen_break = 0;
  return true;
}

void DiscardKeyboardInput() {
  if (screen != -1) tcflush(screen, TCIFLUSH);
}

}  // namespace platform
