// Ctrl-C and Ctrl-Break while quorvel.exe lists an event file. Windows
// raises a console's control event in a process by starting a thread of
// its own there, at the system's routine that runs the process's control
// handlers (CtrlRoutine), with the event as its argument; the test raises
// them the same way, which also works where the console itself cannot
// raise Ctrl-Break (Wine's refuses to). The event file is a named pipe, so
// that the event comes while the listing waits for its next record.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "windows/quorvel_process.h"

namespace quorvel_test {
namespace {

// Runs the process's control handlers on `event` in `program`, as Windows
// does, and waits until they are done. The routine lies at one address in
// every process of the system.
bool RaiseControlEvent(HANDLE program, DWORD event, ULONGLONG deadline) {
  const FARPROC routine = GetProcAddress(GetModuleHandleA("kernel32.dll"), "CtrlRoutine");
  if (routine == nullptr) return false;
  // A thread's routine, which takes the event as its argument; by way of
  // the function type that stands for any.
  using AnyFunction = void (*)();
  const auto start =
      reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<AnyFunction>(routine));
  // The argument is the event's number, as a pointer.
  void* const argument = reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
      static_cast<ULONG_PTR>(event));
  const HANDLE thread = CreateRemoteThread(program, nullptr, 0, start, argument, 0, nullptr);
  if (thread == nullptr) return false;
  const ULONGLONG now = GetTickCount64();
  const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
  const bool done = WaitForSingleObject(thread, left) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return done;
}

using BreakTest = QuorvelProcessTest;

// After the first record, the event; after the handlers are done, the
// rest of the second record and the pipe's end. Ctrl-C ends the run with
// 255 and no report, keeping what was written; Ctrl-Break, which the screen
// takes over from the start, only ever has its effect on a write to the
// screen, so during the listing it changes nothing: the run lists both
// records and ends at the pipe's end with 100.
TEST_F(BreakTest, CtrlCEndsTheListingAndCtrlBreakChangesNothing) {
  const std::string rows = Listing({kTwoRows[0], kTwoRows[1]});
  for (const DWORD event : {DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}}) {
    SCOPED_TRACE(event == CTRL_C_EVENT ? "Ctrl-C" : "Ctrl-Break");
    EventPipe pipe;
    ASSERT_TRUE(pipe.Made()) << GetLastError();
    RunOptions options = WithEnvironment({"RA=" + pipe.Home()});
    options.while_running = [&](HANDLE program, ULONGLONG deadline) {
      EXPECT_TRUE(pipe.Connect(deadline)) << "the program did not open the pipe";
      // The first record, and a byte of the second: once the program has
      // read that byte, it has listed the first record and waits for the
      // rest of the second.
      EXPECT_TRUE(pipe.Write(kTwoRecords.substr(0, 20), deadline));
      EXPECT_TRUE(pipe.WaitUntilRead(deadline)) << "the program did not read the records";
      EXPECT_TRUE(RaiseControlEvent(program, event, deadline)) << GetLastError();
      pipe.Write(kTwoRecords.substr(20), deadline);  // refused once the program has gone
      pipe.Close();
    };
    const RunResult run = Run(options);
    if (event == CTRL_C_EVENT) {
      EXPECT_EQ(run.status, 255u);
      EXPECT_GE(run.out.size(), Listing({}).size());
      EXPECT_EQ(rows.compare(0, run.out.size(), run.out), 0) << run.out;
    } else {
      EXPECT_EQ(run.status, 100u);
      EXPECT_EQ(run.out, rows + kShortReadReport);
    }
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
}  // namespace quorvel_test
