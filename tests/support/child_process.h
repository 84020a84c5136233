// Starting the real built program as a child process under exactly chosen
// conditions, and waiting for it with bounded waits only, for process tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace quorvel_test {

// Everything the child sees is set here; nothing is left to chance from the
// test runner's own state (signal dispositions and mask, descriptors,
// environment, controlling terminal).
struct ChildOptions {
  // Path of the executable; it is not searched for in PATH.
  std::string program;
  // The program is one of this machine's own (sha256sum, setfacl), which a
  // test uses beside the programs under test: it is never started through
  // their emulator.
  bool on_this_cpu = false;
  // argv[1..]; argv[0] is the program path.
  std::vector<std::string> arguments;
  // The child's whole environment, "NAME=value" entries, in this order.
  // Nothing is inherited.
  std::vector<std::string> environment;
  // chdir in the child (done before the ids change, so as root); empty means
  // inherit.
  std::string working_directory;
  // Descriptors placed onto 0, 1 and 2 in the child, in that order, as a
  // shell's redirections would be (so stderr_fd = 1 means "wherever stdout
  // now goes"). -1 keeps the parent's descriptor.
  int stdin_fd = -1;
  int stdout_fd = -1;
  // Closes descriptor 1 in the child before exec; overrides stdout_fd.
  bool close_stdout = false;
  int stderr_fd = -1;
  // The child always calls setsid(). When this is a pty slave's path, the
  // child then opens it and makes it the controlling terminal (TIOCSCTTY), so
  // the child's process group is the terminal's foreground group. When empty,
  // the child has no controlling terminal at all.
  std::string controlling_terminal;
  // >= 0: RLIMIT_FSIZE soft and hard limit, as `ulimit -f` sets it. SIGXFSZ
  // keeps its default action, which kills at an oversized write, unless it
  // is one of the ignored_signals; ignored, the write fails with EFBIG or
  // comes back short.
  long long file_size_limit = -1;
  // Runs the child as the 'nobody' user with no supplementary groups. Only
  // done when the parent is root; otherwise the child keeps the parent's
  // (already unprivileged) ids.
  bool run_as_nobody = false;
  // Blocked in the child and raised so that they are pending at exec; the
  // program starts with them still blocked and pending.
  std::vector<int> pending_signals;
  // Set to SIG_IGN in the child, as a shell does for a background job.
  std::vector<int> ignored_signals;
};

// The ids of the 'nobody' user, as run_as_nobody gives them to a child;
// false, with a test failure, when there is no such user.
bool LookUpNobody(uid_t& uid, gid_t& gid);

// Starts the child and returns its pid once it has reached exec. Returns -1
// and adds a test failure naming the failed step when that goes wrong.
pid_t StartChild(const ChildOptions& options);

struct ChildResult {
  // The child did not end in time; its process group was killed with SIGKILL
  // and it was reaped. The other fields then describe that end.
  bool timed_out = false;
  bool exited = false;   // WIFEXITED
  int exit_status = -1;  // WEXITSTATUS when exited
  int signal = 0;        // WTERMSIG when killed by a signal
};

// Reaps the child, waiting at most `timeout` before killing it.
ChildResult WaitForChild(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// StartChild followed by WaitForChild. A child that could not be started
// gives a result with exited false and timed_out false.
ChildResult RunChild(const ChildOptions& options,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The state letter of /proc/PID/stat ('R', 'S', 'D', 'Z', ...), or '\0' when
// the process does not exist.
char ProcessState(pid_t pid);

// Waits until the process is asleep in a blocking system call (state 'S').
// Returns false on timeout or once the process is gone or a zombie.
bool WaitUntilSleeping(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Waits until the process is asleep in open or openat (/proc/PID/syscall):
// a sleep at any other call, as before the program has started, is not it.
bool WaitUntilSleepingInOpen(pid_t pid,
                             std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace quorvel_test
