// Starting the program under test as a child process and waiting for it,
// with every wait bounded by a deadline.
#include "support/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>

#include "support/bounded_wait.h"
#include "support/descriptors.h"
#include "support/programs_under_test.h"

namespace quorvel_test {
namespace {

// Upper bound for the child's way from fork to exec; it only makes a few
// system calls, so this is only reached if one of them hangs.
constexpr std::chrono::seconds kSetupTimeout{20};

// The steps the child takes between fork and exec. A failed step's number
// and errno are sent back to the parent, because the child must not write to
// its own stderr: that may be the very thing under test.
enum Step : int {
  kStepSetsid,
  kStepOpenTerminal,
  kStepSetControllingTerminal,
  kStepStdin,
  kStepStdout,
  kStepStderr,
  kStepChdir,
  kStepSetFileSizeLimit,
  kStepSetgroups,
  kStepSetgid,
  kStepSetuid,
  kStepSignalMask,
  kStepRaise,
  kStepExecve,
  kStepCount
};

const char* const kStepNames[] = {
    "setsid",
    "open controlling terminal",
    "ioctl TIOCSCTTY",
    "redirect stdin",
    "redirect stdout",
    "redirect stderr",
    "chdir",
    "setrlimit RLIMIT_FSIZE",
    "setgroups",
    "setgid",
    "setuid",
    "sigprocmask",
    "raise pending signal",
    "execve",
};
static_assert(std::size(kStepNames) == kStepCount);

struct ChildFailure {
  int step;
  int error;
};

// Everything the child needs, built before fork: after fork only
// async-signal-safe calls are allowed, so nothing may allocate there.
struct Prepared {
  const char* program = nullptr;
  std::vector<char*> argv;
  std::vector<char*> envp;
  const char* working_directory = nullptr;
  const char* terminal = nullptr;
  int stdin_fd = -1;
  int stdout_fd = -1;
  bool close_stdout = false;
  int stderr_fd = -1;
  bool limit_file_size = false;
  struct rlimit file_size_limit = {};
  bool change_ids = false;
  uid_t uid = 0;
  gid_t gid = 0;
  sigset_t pending_mask = {};
  const int* pending = nullptr;
  std::size_t pending_count = 0;
  const int* ignored = nullptr;
  std::size_t ignored_count = 0;
  std::vector<int> open_descriptors;
  int report_fd = -1;
};

[[noreturn]] void FailInChild(int report_fd, Step step) {
  const ChildFailure failure{step, errno};
  // Nothing sensible is left to do if even this write fails; the parent then
  // sees a bare exit status 127.
  if (write(report_fd, &failure, sizeof failure) < 0) {
  }
  _exit(127);
}

// Puts `source` onto `target` for the program to inherit. dup2 of a
// descriptor onto itself does nothing, so close-on-exec is cleared by hand.
void PlaceDescriptor(int source, int target, int report_fd, Step step) {
  if (source < 0) return;
  if (source == target) {
    const int flags = fcntl(target, F_GETFD);
    if (flags < 0 || fcntl(target, F_SETFD, flags & ~FD_CLOEXEC) < 0) {
      FailInChild(report_fd, step);
    }
  } else if (dup2(source, target) < 0) {
    FailInChild(report_fd, step);
  }
}

// Runs between fork and exec; only async-signal-safe calls from here on.
[[noreturn]] void RunInChild(const Prepared& p) {
  // The parent blocked all signals around fork, so none of its handlers can
  // run here while the dispositions are reset.
  struct sigaction default_action;
  std::memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int s = 1; s < NSIG; ++s) {
    // Some numbers (SIGKILL, SIGSTOP, the C library's own) refuse; that is
    // expected and harmless.
    sigaction(s, &default_action, nullptr);
  }
  for (std::size_t i = 0; i < p.ignored_count; ++i) (void)signal(p.ignored[i], SIG_IGN);

  if (setsid() < 0) FailInChild(p.report_fd, kStepSetsid);
  if (p.terminal != nullptr) {
    const int tty = open(p.terminal, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) FailInChild(p.report_fd, kStepOpenTerminal);
    if (ioctl(tty, TIOCSCTTY, 0) < 0) {
      FailInChild(p.report_fd, kStepSetControllingTerminal);
    }
    // The terminal stays the session's controlling terminal after this.
    close(tty);
  }

  PlaceDescriptor(p.stdin_fd, 0, p.report_fd, kStepStdin);
  if (p.close_stdout) {
    close(1);
  } else {
    PlaceDescriptor(p.stdout_fd, 1, p.report_fd, kStepStdout);
  }
  PlaceDescriptor(p.stderr_fd, 2, p.report_fd, kStepStderr);

  // Before the ids change, so a directory that only root may enter still
  // works as the starting point of a 'nobody' child.
  if (p.working_directory != nullptr && chdir(p.working_directory) < 0) {
    FailInChild(p.report_fd, kStepChdir);
  }
  if (p.limit_file_size && setrlimit(RLIMIT_FSIZE, &p.file_size_limit) < 0) {
    FailInChild(p.report_fd, kStepSetFileSizeLimit);
  }
  if (p.change_ids) {
    if (setgroups(0, nullptr) < 0) FailInChild(p.report_fd, kStepSetgroups);
    if (setgid(p.gid) < 0) FailInChild(p.report_fd, kStepSetgid);
    if (setuid(p.uid) < 0) FailInChild(p.report_fd, kStepSetuid);
  }

  // Only 0, 1, 2 and the report pipe survive; the pipe closes itself at exec.
  // close_range is tried first; the list gathered before fork covers kernels
  // or sandboxes without it.
  bool closed = true;
  if (p.report_fd > 3 && close_range(3, static_cast<unsigned>(p.report_fd) - 1, 0) < 0) {
    closed = false;
  }
  if (closed && close_range(static_cast<unsigned>(p.report_fd) + 1, ~0U, 0) < 0) {
    closed = false;
  }
  if (!closed) {
    for (const int fd : p.open_descriptors) {
      if (fd >= 3 && fd != p.report_fd) close(fd);
    }
  }

  // Everything is unblocked except the signals meant to stay pending, which
  // are raised while blocked so that exec carries them over.
  if (sigprocmask(SIG_SETMASK, &p.pending_mask, nullptr) < 0) {
    FailInChild(p.report_fd, kStepSignalMask);
  }
  for (std::size_t i = 0; i < p.pending_count; ++i) {
    if (raise(p.pending[i]) != 0) FailInChild(p.report_fd, kStepRaise);
  }

  execve(p.program, p.argv.data(), p.envp.data());
  FailInChild(p.report_fd, kStepExecve);
}

std::vector<int> OpenDescriptors() {
  std::vector<int> descriptors;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return descriptors;
  const int own = dirfd(dir);
  while (const struct dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0') continue;  // "." and ".."
    if (fd != own) descriptors.push_back(static_cast<int>(fd));
  }
  closedir(dir);
  return descriptors;
}

// Reaps a child that is known to be ending or killed.
void ReapNow(pid_t pid, int* status) {
  int ignored = 0;
  while (waitpid(pid, status != nullptr ? status : &ignored, 0) < 0 && errno == EINTR) {
  }
}

void Describe(int status, ChildResult& result) {
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

}  // namespace

bool LookUpNobody(uid_t& uid, gid_t& gid) {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  const int error = getpwnam_r("nobody", &entry, buffer.data(), buffer.size(), &found);
  if (error != 0 || found == nullptr) {
    ADD_FAILURE() << "no 'nobody' user"
                  << (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
    return false;
  }
  uid = found->pw_uid;
  gid = found->pw_gid;
  return true;
}

pid_t StartChild(const ChildOptions& options) {
  if (options.program.empty()) {
    ADD_FAILURE() << "StartChild: no program given";
    return -1;
  }

  Prepared p;
  // A program built for another CPU is started through the build's
  // emulator, which gets the libraries to preload as an option of its own:
  // in its environment they would be loaded into the emulator itself, which
  // the system's loader refuses, saying so on standard error. The program
  // still gets its own path as argv[0].
  static const std::vector<std::string> kNoEmulator;
  const std::vector<std::string>& emulator =
      options.on_this_cpu ? kNoEmulator : Programs().emulator;
  std::vector<std::string> emulator_options;
  constexpr std::string_view kPreload = "LD_PRELOAD=";
  // execve takes char* const[] but does not write through it.
  for (const std::string& entry : options.environment) {
    if (!emulator.empty() && entry.starts_with(kPreload)) {
      emulator_options.emplace_back("-E");
      emulator_options.push_back(entry);
    } else {
      p.envp.push_back(const_cast<char*>(entry.c_str()));
    }
  }
  p.envp.push_back(nullptr);
  for (const std::string& word : emulator) p.argv.push_back(const_cast<char*>(word.c_str()));
  for (const std::string& option : emulator_options) {
    p.argv.push_back(const_cast<char*>(option.c_str()));
  }
  p.program = emulator.empty() ? options.program.c_str() : emulator.front().c_str();
  p.argv.push_back(const_cast<char*>(options.program.c_str()));
  for (const std::string& argument : options.arguments) {
    p.argv.push_back(const_cast<char*>(argument.c_str()));
  }
  p.argv.push_back(nullptr);
  if (!options.working_directory.empty()) {
    p.working_directory = options.working_directory.c_str();
  }
  if (!options.controlling_terminal.empty()) {
    p.terminal = options.controlling_terminal.c_str();
  }
  p.stdin_fd = options.stdin_fd;
  p.stdout_fd = options.stdout_fd;
  p.close_stdout = options.close_stdout;
  p.stderr_fd = options.stderr_fd;
  if (options.file_size_limit >= 0) {
    p.limit_file_size = true;
    p.file_size_limit.rlim_cur = static_cast<rlim_t>(options.file_size_limit);
    p.file_size_limit.rlim_max = static_cast<rlim_t>(options.file_size_limit);
  }
  if (options.run_as_nobody && geteuid() == 0) {
    if (!LookUpNobody(p.uid, p.gid)) return -1;
    p.change_ids = true;
  }
  sigemptyset(&p.pending_mask);
  for (const int s : options.pending_signals) {
    if (sigaddset(&p.pending_mask, s) < 0) {
      ADD_FAILURE() << "StartChild: invalid pending signal " << s;
      return -1;
    }
  }
  p.pending = options.pending_signals.data();
  p.pending_count = options.pending_signals.size();
  p.ignored = options.ignored_signals.data();
  p.ignored_count = options.ignored_signals.size();

  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0) {
    ADD_FAILURE() << "StartChild: pipe2: " << std::strerror(errno);
    return -1;
  }
  // The write end must not sit on 0, 1 or 2, where the redirections would
  // overwrite it (possible only if the parent runs with those closed).
  if (report[1] < 3) {
    const int moved = fcntl(report[1], F_DUPFD_CLOEXEC, 3);
    const int saved_errno = errno;
    close(report[1]);
    if (moved < 0) {
      close(report[0]);
      ADD_FAILURE() << "StartChild: fcntl: " << std::strerror(saved_errno);
      return -1;
    }
    report[1] = moved;
  }
  p.report_fd = report[1];
  p.open_descriptors = OpenDescriptors();

  sigset_t all_signals;
  sigset_t previous_mask;
  sigfillset(&all_signals);
  pthread_sigmask(SIG_SETMASK, &all_signals, &previous_mask);
  // _Fork, not fork: the child makes system calls alone before exec, so it
  // needs none of the C library's fork handlers, and under qemu-user
  // (7.2, for aarch64, armhf and i386) a child of fork never gets past them.
  const pid_t pid = _Fork();
  if (pid == 0) RunInChild(p);
  const int fork_errno = errno;
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    ADD_FAILURE() << "StartChild: fork: " << std::strerror(fork_errno);
    return -1;
  }

  // The pipe reaches its end at a successful exec (close-on-exec) and
  // carries a ChildFailure otherwise.
  int report_end = report[0];
  ReadStop report_stop;
  report_stop.size = sizeof(ChildFailure);
  report_stop.timeout = kSetupTimeout;
  const ReadOutcome report_read = ReadFromDescriptor(report_end, report_stop);
  CloseDescriptor(report_end);

  if (report_read.end == ReadEnd::kTimedOut) {
    kill(pid, SIGKILL);
    ReapNow(pid, nullptr);
    ADD_FAILURE() << "StartChild: " << options.program << " did not reach exec in time";
    return -1;
  }
  if (report_read.end == ReadEnd::kSize) {
    ReapNow(pid, nullptr);
    ChildFailure failure;
    std::memcpy(&failure, report_read.bytes.data(), sizeof failure);
    const char* step =
        failure.step >= 0 && failure.step < kStepCount ? kStepNames[failure.step] : "unknown step";
    ADD_FAILURE() << "StartChild: " << options.program << ": " << step
                  << " failed: " << std::strerror(failure.error);
    return -1;
  }
  if (report_read.end != ReadEnd::kEndOfInput || !report_read.bytes.empty()) {
    kill(pid, SIGKILL);
    ReapNow(pid, nullptr);
    ADD_FAILURE() << "StartChild: " << options.program << ": garbled report from the child";
    return -1;
  }
  return pid;
}

ChildResult WaitForChild(pid_t pid, std::chrono::milliseconds timeout) {
  ChildResult result;
  if (pid <= 0) {
    ADD_FAILURE() << "WaitForChild: no child (pid " << pid << ")";
    return result;
  }
  const Clock::time_point deadline = Clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid) break;
    if (reaped < 0 && errno != EINTR) {
      ADD_FAILURE() << "WaitForChild: waitpid(" << pid << "): " << std::strerror(errno);
      return result;
    }
    if (Clock::now() >= deadline) {
      result.timed_out = true;
      // The child leads its own process group (setsid), so this also takes
      // any processes it started and left behind.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      ReapNow(pid, &status);
      break;
    }
    SleepBriefly();
  }
  Describe(status, result);
  return result;
}

ChildResult RunChild(const ChildOptions& options, std::chrono::milliseconds timeout) {
  const pid_t pid = StartChild(options);
  if (pid < 0) return ChildResult{};
  return WaitForChild(pid, timeout);
}

namespace {

// The text of /proc/PID/NAME, at most a line's worth; empty when it cannot
// be read (the process is gone).
std::string ReadProcFile(pid_t pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[512];
  ssize_t n;
  do {
    n = read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  close(fd);
  return n <= 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

// Whether /proc/PID/syscall says that the process waits in open or openat:
// its first field is the number of the call it waits in ("running" while
// it runs). Under qemu-user the emulator's threads wait on each other as it
// starts, before the program runs at all: that sleep is not the open's.
bool IsInOpen(pid_t pid) {
  const std::string text = ReadProcFile(pid, "syscall");
  const std::string number = text.substr(0, text.find(' '));
  if (number == std::to_string(SYS_openat)) return true;
#ifdef SYS_open
  if (number == std::to_string(SYS_open)) return true;
#endif
  return false;
}

// Waits until the process is asleep (state 'S'), and, where `where` is
// given, asleep where it says.
bool WaitUntilAsleep(pid_t pid, std::chrono::milliseconds timeout, bool (*where)(pid_t)) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const char state = ProcessState(pid);
    if (state == 'S' && (where == nullptr || where(pid))) return true;
    if (state == '\0' || state == 'Z' || state == 'X') return false;
    if (Clock::now() >= deadline) return false;
    SleepBriefly();
  }
}

}  // namespace

char ProcessState(pid_t pid) {
  const std::string text = ReadProcFile(pid, "stat");
  // The state follows the command name, which is in parentheses and may
  // itself contain ')' or spaces; so look for the last ')'.
  const std::size_t paren = text.rfind(')');
  if (paren == std::string::npos || paren + 2 >= text.size()) return '\0';
  return text[paren + 2];
}

bool WaitUntilSleeping(pid_t pid, std::chrono::milliseconds timeout) {
  return WaitUntilAsleep(pid, timeout, nullptr);
}

bool WaitUntilSleepingInOpen(pid_t pid, std::chrono::milliseconds timeout) {
  return WaitUntilAsleep(pid, timeout, IsInOpen);
}

}  // namespace quorvel_test
