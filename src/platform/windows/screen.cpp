// The console screen: the console's own output, opened by name so that it
// is reached whatever standard output is redirected to.
#include "platform/platform.h"

#include <windows.h>

#include <atomic>

#include "platform/retry.h"
#include "platform/windows/control_handler.h"
#include "platform/windows/error_codes.h"

namespace platform {

namespace {

HANDLE screen = INVALID_HANDLE_VALUE;  // when there is no console (a service)
std::atomic<bool> screen_break{false};

// Only records the key; the screen writer looks after each write. From
// the time the screen is opened Windows never acts on Ctrl-Break itself.
BOOL WINAPI RecordScreenBreak(DWORD event) {
  if (event != CTRL_BREAK_EVENT) return FALSE;  // the next handler's, or the default
  windows::KeepHandlerThread();
  screen_break = true;
  return TRUE;
}

HANDLE OpenConsole(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

void OpenScreen() {
  SetConsoleCtrlHandler(RecordScreenBreak, TRUE);
  screen = OpenConsole("CONOUT$");
}

void WriteScreen(std::string_view text) {
  if (screen == INVALID_HANDLE_VALUE) return;
  // At the cursor, in the attributes the console has. The screen cannot
  // fail: what the console will not take is dropped.
  WriteUntilTaken(text, [](std::string_view rest) {
    DWORD written = 0;
    if (!WriteConsoleA(screen, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)) {
      return windows::FailedCall(GetLastError());
    }
    return os::CallResult{.count = written};
  });
}

bool TakeScreenBreak() { return screen_break.exchange(false); }

void DiscardKeyboardInput() {
  // The console's own input, whatever standard input is redirected to.
  const HANDLE keyboard = OpenConsole("CONIN$");
  if (keyboard == INVALID_HANDLE_VALUE) return;
  FlushConsoleInputBuffer(keyboard);
  CloseHandle(keyboard);
}

}  // namespace platform
