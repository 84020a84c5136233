// The programs the process tests start. By default they are this build's
// own. A test program built for this machine can be given another build's
// on its command line: a build for another CPU, whose programs it starts
// through that build's emulator. So one harness, running natively, tests
// the programs of every Linux build, and only the programs under test are
// emulated.
#pragma once

#include <string>
#include <vector>

namespace quorvel_test {

struct ProgramsUnderTest {
  std::string quorvel;         // the program
  std::string make_events;     // the record writer
  std::string fault_injector;  // the library preloaded to fail their calls
  // The command they are started under, its program first as an absolute
  // path, then its options; empty when they run on this machine's CPU.
  std::vector<std::string> emulator;
};

const ProgramsUnderTest& Programs();

// Takes the programs from what GoogleTest leaves of the command line:
//   --quorvel=PATH --make-events=PATH --fault-injector=PATH
//   --emulator=COMMAND  (its words separated by spaces)
// Each one not given keeps this build's own. Any other argument is an
// error: it is said on standard error, and false comes back.
bool TakeProgramsFromCommandLine(int argc, char** argv);

}  // namespace quorvel_test
