// The programs under test: this build's own unless the command line names
// others.
#include "support/programs_under_test.h"

#include <cstdio>
#include <string_view>

namespace quorvel_test {
namespace {

// The words of a command separated by spaces, empty words dropped.
std::vector<std::string> Words(std::string_view command) {
  std::vector<std::string> words;
  while (!command.empty()) {
    const std::size_t space = command.find(' ');
    if (space != 0) words.emplace_back(command.substr(0, space));
    if (space == std::string_view::npos) break;
    command.remove_prefix(space + 1);
  }
  return words;
}

// This build's own, as the build names them. A build for another CPU names
// its emulator (CMAKE_CROSSCOMPILING_EMULATOR, the program found on PATH).
ProgramsUnderTest ThisBuilds() {
  ProgramsUnderTest programs;
  programs.quorvel = QUORVEL_BINARY;
  programs.make_events = QUORVEL_MAKE_EVENTS;
  programs.fault_injector = QUORVEL_FAULT_INJECTOR;
#ifdef QUORVEL_EMULATOR
  programs.emulator = Words(QUORVEL_EMULATOR);
#endif
  return programs;
}

ProgramsUnderTest& Given() {
  static ProgramsUnderTest programs = ThisBuilds();
  return programs;
}

}  // namespace

const ProgramsUnderTest& Programs() { return Given(); }

bool TakeProgramsFromCommandLine(int argc, char** argv) {
  ProgramsUnderTest& programs = Given();
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const std::string_view value =
        argument.substr(equals == std::string_view::npos ? 0 : equals + 1);
    bool known = equals != std::string_view::npos;
    if (!known) {
      // a word without a value: no option of these
    } else if (name == "--quorvel") {
      programs.quorvel = value;
    } else if (name == "--make-events") {
      programs.make_events = value;
    } else if (name == "--fault-injector") {
      programs.fault_injector = value;
    } else if (name == "--emulator") {
      programs.emulator = Words(value);
    } else {
      known = false;
    }
    if (!known) {
      (void)std::fprintf(stderr, "%s: unknown argument: %s\n", argv[0], argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace quorvel_test
