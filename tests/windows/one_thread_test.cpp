// The test programs keep to one thread. Under 32-bit Wine a process that
// ends while another of its threads is in a call to the Wine server can
// fault after its work is done: GoogleTest is built single-threaded for
// Windows, and the process fixture reads the child's pipe on its own
// thread.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "windows/quorvel_process.h"

namespace quorvel_test {
namespace {

// The threads of this process that Windows lists; -1 when it lists none.
int ThreadsOfThisProcess() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

using OneThreadTest = QuorvelProcessTest;

// After what has made threads before: one of GoogleTest's per-thread values
// (a SCOPED_TRACE, as a failure or a skip would) and a run whose output is
// a pipe.
TEST_F(OneThreadTest, ATestProgramHasOneThread) {
  {
    SCOPED_TRACE("a per-thread value of GoogleTest's");
    WriteScratchFile("events.ra", kTwoRecords);
    RunOptions options;
    options.output = Output::kPipe;
    const RunResult run = Run(options);
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.out, Listing({kTwoRows[0], kTwoRows[1]}));
  }
  EXPECT_EQ(ThreadsOfThisProcess(), 1);
}

}  // namespace
}  // namespace quorvel_test
