// Opening a raw pseudo-terminal.
#include "support/pseudo_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>

#include <cstring>

#include "support/descriptors.h"

namespace quorvel_test {

Pty OpenRawPty() {
  Pty pty;
  pty.master = open("/dev/ptmx", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0) {
    ADD_FAILURE() << "OpenRawPty: /dev/ptmx: " << std::strerror(errno);
    return pty;
  }
  char name[128];
  if (grantpt(pty.master) != 0 || unlockpt(pty.master) != 0 ||
      ptsname_r(pty.master, name, sizeof name) != 0) {
    ADD_FAILURE() << "OpenRawPty: pty setup: " << std::strerror(errno);
    ClosePty(pty);
    return pty;
  }
  pty.slave_path = name;
  pty.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.slave < 0) {
    ADD_FAILURE() << "OpenRawPty: " << name << ": " << std::strerror(errno);
    ClosePty(pty);
    return pty;
  }
  struct termios mode;
  if (tcgetattr(pty.slave, &mode) != 0) {
    ADD_FAILURE() << "OpenRawPty: tcgetattr: " << std::strerror(errno);
    ClosePty(pty);
    return pty;
  }
  cfmakeraw(&mode);
  if (tcsetattr(pty.slave, TCSANOW, &mode) != 0) {
    ADD_FAILURE() << "OpenRawPty: tcsetattr: " << std::strerror(errno);
    ClosePty(pty);
    return pty;
  }
  return pty;
}

void ClosePty(Pty& pty) {
  CloseDescriptor(pty.slave);
  CloseDescriptor(pty.master);
  pty.slave_path.clear();
}

}  // namespace quorvel_test
