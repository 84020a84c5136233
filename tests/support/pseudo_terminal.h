// A pseudo-terminal for the process tests: the child's controlling
// terminal, its screen, or its standard output.
#pragma once

#include <string>

namespace quorvel_test {

// A pseudo-terminal whose slave is in raw mode (cfmakeraw): no CR/LF
// translation, so bytes are seen exactly as written, no echo, no line
// editing, and no signals from control characters. Both ends are opened
// O_RDWR|O_NOCTTY|O_CLOEXEC; the parent keeps the slave open so that the pty
// stays alive and its input queue can be inspected. Both are -1 on failure.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string slave_path;
};
Pty OpenRawPty();
void ClosePty(Pty& pty);

}  // namespace quorvel_test
