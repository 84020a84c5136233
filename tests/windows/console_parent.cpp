// Starts a Windows program on this process's console, with its standard
// handles, waits for it and ends with its exit code as Windows reports it:
//   console_parent.exe PROGRAM.exe [ARGUMENTS...]
//
// For the build machine's tests of quorvel.exe under Wine that need the
// exit code of a program that was sent Ctrl-C. Such a program has a second
// thread at its end, the one that ran its handler, and when its main thread
// ends the process while that thread is still being taken down, Wine's
// server may kill the POSIX process with SIGKILL before it has exited by
// itself. The exit code that Windows keeps is still the program's; only the
// POSIX status is lost. This parent hands that exit code on. It leaves the
// console once the program has started, so that Ctrl-C reaches the program
// alone and this process ends with a single thread.
#include <windows.h>

namespace {

// The command line after this program's own name, which is either quoted
// or ends at the first blank.
char* ArgumentsAfterProgramName(char* command_line) {
  char* at = command_line;
  if (*at == '"') {
    ++at;
    while (*at != '\0' && *at != '"') ++at;
    if (*at == '"') ++at;
  } else {
    while (*at != '\0' && *at != ' ' && *at != '\t') ++at;
  }
  while (*at == ' ' || *at == '\t') ++at;
  return at;
}

HANDLE InheritableStandardHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  return handle;
}

}  // namespace

int main() {
  char* const command_line = ArgumentsAfterProgramName(GetCommandLineA());
  // Its own failures give statuses that quorvel.exe never gives.
  if (*command_line == '\0') return 240;

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritableStandardHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = InheritableStandardHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = InheritableStandardHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command_line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 241;
  }
  CloseHandle(process.hThread);
  FreeConsole();

  DWORD exit_code = 242;
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  ExitProcess(exit_code);
}
