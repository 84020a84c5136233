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

// Takes one --NAME=VALUE; false for a name that is none of these.
bool Take(ProgramsUnderTest& programs, std::string_view name, std::string_view value) {
  if (name == "--quorvel") {
    programs.quorvel = value;
  } else if (name == "--make-events") {
    programs.make_events = value;
  } else if (name == "--fault-injector") {
    programs.fault_injector = value;
  } else if (name == "--emulator") {
    programs.emulator = Words(value);
  } else {
    return false;
  }
  return true;
}

}  // namespace

const ProgramsUnderTest& Programs() { return Given(); }

bool TakeProgramsFromCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos ||
        !Take(Given(), argument.substr(0, equals), argument.substr(equals + 1))) {
      (void)std::fprintf(stderr, "%s: unknown argument: %s\n", argv[0], argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace quorvel_test
