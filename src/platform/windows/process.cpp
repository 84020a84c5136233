// Process start-up and exit, the break request, and the environment.
#include "platform/platform.h"

#include <windows.h>

#include <atomic>

#include "platform/environment_entry.h"
#include "platform/windows/control_handler.h"

namespace platform {

namespace {

// Set by the console's control handler, which Windows runs on a thread of
// its own while the program's one thread goes on.
std::atomic<bool> break_requested{false};

// The program's thread, so that the handler can cut short a call that
// waits on a pipe or a device and the run can end.
HANDLE program_thread = nullptr;

// The last thread that took a control event, which the process's end waits
// for; each such thread waits for the one before it.
std::atomic<HANDLE> handler_thread{nullptr};
constexpr DWORD kHandlerThreadBoundMilliseconds = 5000;

// The environment block, taken once. A plain variable rather than a local
// static: only the program's thread looks it up, and a local static would
// bring in the C++ library's thread-safe initialisation.
const char* environment = nullptr;

BOOL WINAPI RecordBreak(DWORD event) {
  // Until the screen takes Ctrl-Break over (its handler runs before this
  // one and keeps it), Ctrl-Break is a break request like Ctrl-C. Closing
  // the console and logging off are left to Windows.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  windows::KeepHandlerThread();
  break_requested = true;
  // The call then fails with ERROR_OPERATION_ABORTED, and the check that
  // follows it sees the request. A call that starts after this returns is
  // not cut short: the run ends when it comes back.
  if (program_thread != nullptr) CancelSynchronousIo(program_thread);
  return TRUE;
}

}  // namespace

void windows::KeepHandlerThread() {
  const HANDLE earlier =
      handler_thread.exchange(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()));
  if (earlier == nullptr) return;
  WaitForSingleObject(earlier, kHandlerThreadBoundMilliseconds);
  CloseHandle(earlier);
}

void StartProcess() {
  // A real handle (GetCurrentThread gives one that means "the caller"),
  // with just the right CancelSynchronousIo needs.
  program_thread = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
  // When the parent turned Ctrl-C off for this process (a detached or
  // background job), Windows never calls the handler: it stays off.
  SetConsoleCtrlHandler(RecordBreak, TRUE);
}

bool BreakRequested() { return break_requested; }

void EndProcess(int status) {
  const HANDLE handler = handler_thread.load();
  if (handler != nullptr) WaitForSingleObject(handler, kHandlerThreadBoundMilliseconds);
  ::ExitProcess(static_cast<UINT>(status & 0xFF));
}

std::string_view LookUpEnvironment(std::string_view name) {
  // The block lives until the process ends, so the value can be handed out
  // as it stands. Windows matches names without regard to case; the host
  // system's name is matched exactly, as on every platform.
  if (environment == nullptr) environment = GetEnvironmentStringsA();
  if (environment == nullptr) return {};
  return LookUpInBlock(environment, name);
}

}  // namespace platform
