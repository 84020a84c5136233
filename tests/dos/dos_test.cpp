// DOSTEST: runs QUORVEL.COM under DOS case by case, the way COMMAND.COM
// would (EXEC with an environment block and a command tail of its own,
// standard output redirected by duplicating handles), and checks what it
// leaves: the exit status, standard output, the screen cell by cell, the
// keyboard buffer and the interrupt vectors. Faults are injected through
// its own INT 21h handler. Failed checks and the call counts go to
// standard output; the exit status is 0 when every check held.
//   DOSTEST          every case
//   DOSTEST LIST n   lists C:\1 to C:\n: RA names each in turn, the output
//                    goes to DOS.TXT there and the status to STATUS.TXT
// The harness is dos_harness.h; the cases are in the files case_groups.h
// names.
#include <cstdint>
#include <string_view>

#include "case_groups.h"
#include "dos_harness.h"
#include "platform/dos/dos_calls.h"

namespace dostest {
namespace {

using platform::dos::PeekByte;
using platform::dos::ProgramSegment;

// The cases share one DOS session (its screen, keyboard and free memory)
// and number their directories on from each other: another order would be
// another run.
void RunEveryCase() {
  HomeDirectoryCases();
  OpenCases();
  ShortFileCases();
  FailedCallCases();
  FullDiskCases();
  OutputCases();
  BreakCases();
  ScreenCases();
  CallCountCases();
  MemoryCases();
  ReportTotals();
}

// Lists C:\1 to C:\count for the comparison with the other platforms.
void ListDirectories(unsigned count) {
  for (unsigned index = 1; index <= count; ++index) {
    Text directory;
    directory.Add("C:\\").AddNumber(index);
    const Text ra = Entry("RA", directory);
    // Its own directory holds the listing, DOS.TXT.
    Text output_path = directory;
    output_path.Add("\\DOS.TXT");
    Text status;
    status.AddNumber(RunWithOutputTo({.environment = {ra.View()}}, output_path));
    Text status_path = directory;
    status_path.Add("\\STATUS.TXT");
    CreateFileWith(status_path, status.View());
  }
}

// The command tail at PSP:80h, as DOS passed it.
char own_tail[128];

std::string_view OwnCommandTail() {
  const std::uint16_t length = PeekByte(ProgramSegment(), 0x80) & 0x7F;
  for (std::uint16_t i = 0; i < length; ++i) {
    own_tail[i] =
        static_cast<char>(PeekByte(ProgramSegment(), static_cast<std::uint16_t>(0x81 + i)));
  }
  return {own_tail, length};
}

}  // namespace
}  // namespace dostest

int main() {
  using namespace dostest;
  KeepOwnSegmentOnly();

  const std::string_view tail = OwnCommandTail();
  if (tail.find("LIST") != std::string_view::npos) {
    ListDirectories(NumberIn(tail));
    return 0;
  }

  OpenResults();
  if (!ReadExample()) {
    Report("FAIL: D:\\EXAMPLE.RA, D:\\EXAMPLE.TXT or D:\\EXAMPLE.WRT is missing");
    return 1;
  }
  RunEveryCase();
  CloseResults();
  return EveryCheckHeld() ? 0 : 1;
}
