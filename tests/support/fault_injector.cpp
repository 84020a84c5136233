// A preloaded library that makes one chosen call of the program fail or
// come back short, and that records the calls the program makes, so the
// real binary meets device errors it cannot be given any other way:
//
//   LD_PRELOAD=libquorvel_fault_injector.so QUORVEL_FAULT=... QUORVEL_TRACE=...
//
// The settings and the trace are described in fault_injection_protocol.h.
//
// Only calls made once main has started are counted, failed or traced, so
// that the dynamic loader and the sanitizers' start-up never shift the
// count; the sanitizers' own run-time makes system calls directly, never
// through these functions.
#include "support/fault_injection_protocol.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using fault_injection::Call;
using fault_injection::kCallCount;
using fault_injection::kCallNames;
using fault_injection::kClose;
using fault_injection::kFchmod;
using fault_injection::kFchown;
using fault_injection::kFgetxattr;
using fault_injection::kFlistxattr;
using fault_injection::kFremovexattr;
using fault_injection::kFsetxattr;
using fault_injection::kFstat;
using fault_injection::kFstatat;
using fault_injection::kFsync;
using fault_injection::kOpen;
using fault_injection::kOpenat;
using fault_injection::kRead;
using fault_injection::kRename;
using fault_injection::kRenameat;
using fault_injection::kUnlinkat;
using fault_injection::kWrite;

enum class Action { kPass, kFail, kHalfCount, kOneByte, kBreakAfter };

struct Fault {
  int call = -1;
  long nth = 0;
  Action action = Action::kPass;
  int error = 0;
};

Fault ParseFault() {
  Fault fault;
  const char* text = getenv(fault_injection::kFaultVariable);
  if (text == nullptr) return fault;
  const char* colon = strchr(text, fault_injection::kFaultFieldSeparator);
  if (colon == nullptr) return fault;
  const std::size_t name_length = static_cast<std::size_t>(colon - text);
  for (int call = 0; call < kCallCount; ++call) {
    if (strlen(kCallNames[call]) == name_length &&
        memcmp(kCallNames[call], text, name_length) == 0) {
      fault.call = call;
    }
  }
  char* end = nullptr;
  fault.nth = strtol(colon + 1, &end, 10);
  if (*end != fault_injection::kFaultFieldSeparator) return Fault{};
  const char* what = end + 1;
  if (strcmp(what, fault_injection::kHalfCount) == 0) {
    fault.action = Action::kHalfCount;
  } else if (strcmp(what, fault_injection::kOneByte) == 0) {
    fault.action = Action::kOneByte;
  } else if (strcmp(what, fault_injection::kBreakAfter) == 0) {
    fault.action = Action::kBreakAfter;
  } else {
    fault.action = Action::kFail;
    fault.error = static_cast<int>(strtol(what, nullptr, 10));
  }
  return fault;
}

// The exchange of two names before one call, from QUORVEL_SWAP.
struct Swap {
  long nth = 0;
  char from[PATH_MAX] = {};
  char to[PATH_MAX] = {};
};

Swap ParseSwap() {
  Swap swap;
  const char* text = getenv(fault_injection::kSwapVariable);
  if (text == nullptr) return swap;
  char* end = nullptr;
  const long nth = strtol(text, &end, 10);
  if (*end != fault_injection::kFaultFieldSeparator) return swap;
  const char* from = end + 1;
  const char* colon = strchr(from, fault_injection::kFaultFieldSeparator);
  if (colon == nullptr || static_cast<std::size_t>(colon - from) >= sizeof swap.from ||
      strlen(colon + 1) >= sizeof swap.to) {
    return swap;
  }
  memcpy(swap.from, from, static_cast<std::size_t>(colon - from));
  strcpy(swap.to, colon + 1);
  swap.nth = nth;
  return swap;
}

// Set on entry to main; see __libc_start_main below.
bool main_started = false;

// Exchanges the names before the chosen call, errno kept.
void SwapBefore() {
  static const Swap swap = ParseSwap();
  static long calls = 0;
  if (swap.nth == 0 || ++calls != swap.nth) return;
  const int error = errno;
  (void)syscall(SYS_renameat2, AT_FDCWD, swap.from, AT_FDCWD, swap.to, RENAME_EXCHANGE);
  errno = error;
}

// What to do with this call of `call`; sets errno for a call to fail.
Action Decide(Call call) {
  static const Fault fault = ParseFault();
  static long seen[kCallCount] = {};
  if (!main_started) return Action::kPass;
  SwapBefore();
  if (++seen[call] != fault.nth || fault.call != call) return Action::kPass;
  if (fault.action == Action::kFail) errno = fault.error;
  return fault.action;
}

// The byte count to pass on for a read or write of `size` bytes.
std::size_t CountFor(Action action, std::size_t size) {
  if (size <= 1) return size;
  if (action == Action::kHalfCount) return size / 2;
  if (action == Action::kOneByte) return 1;
  return size;
}

// Returns `result` of a call that has come back, after sending SIGINT when
// that is what was asked for it. A signal a process sends itself is
// handled before kill() returns, so the program sees the break as soon as
// the call is back.
ssize_t BreakAfter(Action action, ssize_t result) {
  if (action != Action::kBreakAfter) return result;
  const int error = errno;
  (void)kill(getpid(), SIGINT);
  errno = error;
  return result;
}

// Enough for the runs of the tests; calls past it are counted but not traced.
constexpr std::size_t kTraceCapacity = 8192;
constexpr std::size_t kTracedPathLength = 128;

struct TraceEntry {
  Call call;
  int fd;
  long long size;
  long long result;
  char path[kTracedPathLength];
};

TraceEntry trace[kTraceCapacity];
std::size_t trace_used = 0;

// Returns `result` after noting the call, with errno as the call left it.
long long Trace(Call call, int fd, long long size, long long result, const char* path = nullptr) {
  if (!main_started || trace_used == kTraceCapacity) return result;
  const int error = errno;
  TraceEntry& entry = trace[trace_used++];
  entry.call = call;
  entry.fd = fd;
  entry.size = size;
  entry.result = result < 0 ? -error : result;
  strncpy(entry.path, path != nullptr ? path : fault_injection::kNoPath, sizeof entry.path - 1);
  entry.path[sizeof entry.path - 1] = '\0';
  errno = error;
  return result;
}

template <typename Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

using OpenFunction = int(const char*, int, ...);
using OpenAtFunction = int(int, const char*, int, ...);
using WriteFunction = ssize_t(int, const void*, size_t);

// Written with the next library's open and write, so that writing the
// trace is neither counted nor traced.
void WriteTrace() {
  static bool written = false;
  const char* path = getenv(fault_injection::kTraceVariable);
  if (written || path == nullptr) return;
  written = true;
  static auto* next_open = Next<OpenFunction>("open");
  static auto* next_write = Next<WriteFunction>("write");
  const int fd = next_open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (std::size_t i = 0; i < trace_used; ++i) {
    const TraceEntry& entry = trace[i];
    char line[kTracedPathLength + 96];
    const int length =
        snprintf(line, sizeof line, fault_injection::kTraceLineFormat, kCallNames[entry.call],
                 entry.fd, entry.size, entry.result, entry.path);
    if (length <= 0) continue;
    if (next_write(fd, line, static_cast<std::size_t>(length)) < 0) break;
  }
  static auto* next_close = Next<int(int)>("close");
  next_close(fd);
}

// Runs when the program returns from main or calls exit.
__attribute__((destructor)) void WriteTraceAtExit() { WriteTrace(); }

using MainFunction = int(int, char**, char**);
MainFunction* program_main = nullptr;

int StartMain(int argc, char** argv, char** envp) {
  main_started = true;
  return program_main(argc, argv, envp);
}

int OpenWith(OpenFunction* next, const char* path, int flags, mode_t mode) {
  switch (Decide(kOpen)) {
    case Action::kFail: return static_cast<int>(Trace(kOpen, -1, 0, -1, path));
    case Action::kPass:
    case Action::kHalfCount:
    case Action::kOneByte:
    case Action::kBreakAfter: break;
  }
  return static_cast<int>(Trace(kOpen, -1, 0, next(path, flags, mode), path));
}

int OpenAtWith(OpenAtFunction* next, int directory, const char* path, int flags, mode_t mode) {
  if (Decide(kOpenat) == Action::kFail) {
    return static_cast<int>(Trace(kOpenat, directory, 0, -1, path));
  }
  return static_cast<int>(Trace(kOpenat, directory, 0, next(directory, path, flags, mode), path));
}

// The mode argument of open, which is there only when `flags` ask for one.
mode_t ModeArgument(int flags, va_list arguments) {
  const bool takes_mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return takes_mode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

// The C library's start-up calls this to run main; main is wrapped so that
// the counting starts with it. The name is the C library's own.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int __libc_start_main(MainFunction* main, int argc, char** argv, void (*init)(),
                                 void (*fini)(), void (*rtld_fini)(), void* stack_end) {
  using StartFunction = int(MainFunction*, int, char**, void (*)(), void (*)(), void (*)(), void*);
  static auto* next = Next<StartFunction>("__libc_start_main");
  program_main = main;
  return next(StartMain, argc, argv, init, fini, rtld_fini, stack_end);
}

// The wrappers take the C library's own names; its headers name the
// parameters with reserved identifiers, which these do not copy.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" int open(const char* path, int flags, ...) {
  static auto* next = Next<OpenFunction>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenWith(next, path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  static auto* next = Next<OpenFunction>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenWith(next, path, flags, mode);
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static auto* next = Next<ssize_t(int, void*, size_t)>("read");
  const Action action = Decide(kRead);
  const auto asked = static_cast<long long>(size);
  if (action == Action::kFail) return static_cast<ssize_t>(Trace(kRead, fd, asked, -1));
  const auto result =
      static_cast<ssize_t>(Trace(kRead, fd, asked, next(fd, buffer, CountFor(action, size))));
  return BreakAfter(action, result);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  static auto* next = Next<WriteFunction>("write");
  const Action action = Decide(kWrite);
  const auto asked = static_cast<long long>(size);
  if (action == Action::kFail) return static_cast<ssize_t>(Trace(kWrite, fd, asked, -1));
  const auto result =
      static_cast<ssize_t>(Trace(kWrite, fd, asked, next(fd, buffer, CountFor(action, size))));
  return BreakAfter(action, result);
}

extern "C" int fstat(int fd, struct stat* status) noexcept {
  static auto* next = Next<int(int, struct stat*)>("fstat");
  if (Decide(kFstat) == Action::kFail) return static_cast<int>(Trace(kFstat, fd, 0, -1));
  return static_cast<int>(Trace(kFstat, fd, 0, next(fd, status)));
}

extern "C" int fstat64(int fd, struct stat64* status) noexcept {
  static auto* next = Next<int(int, struct stat64*)>("fstat64");
  if (Decide(kFstat) == Action::kFail) return static_cast<int>(Trace(kFstat, fd, 0, -1));
  return static_cast<int>(Trace(kFstat, fd, 0, next(fd, status)));
}

extern "C" int close(int fd) {
  static auto* next = Next<int(int)>("close");
  if (Decide(kClose) == Action::kFail) return static_cast<int>(Trace(kClose, fd, 0, -1));
  return static_cast<int>(Trace(kClose, fd, 0, next(fd)));
}

extern "C" int fsync(int fd) {
  static auto* next = Next<int(int)>("fsync");
  if (Decide(kFsync) == Action::kFail) return static_cast<int>(Trace(kFsync, fd, 0, -1));
  return static_cast<int>(Trace(kFsync, fd, 0, next(fd)));
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static auto* next = Next<int(const char*, const char*)>("rename");
  if (Decide(kRename) == Action::kFail) return static_cast<int>(Trace(kRename, -1, 0, -1, from));
  return static_cast<int>(Trace(kRename, -1, 0, next(from, to), from));
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept {
  static auto* next = Next<int(int, uid_t, gid_t)>("fchown");
  if (Decide(kFchown) == Action::kFail) return static_cast<int>(Trace(kFchown, fd, 0, -1));
  return static_cast<int>(Trace(kFchown, fd, 0, next(fd, owner, group)));
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  static auto* next = Next<int(int, mode_t)>("fchmod");
  if (Decide(kFchmod) == Action::kFail) return static_cast<int>(Trace(kFchmod, fd, 0, -1));
  return static_cast<int>(Trace(kFchmod, fd, 0, next(fd, mode)));
}

extern "C" ssize_t flistxattr(int fd, char* list, size_t size) noexcept {
  static auto* next = Next<ssize_t(int, char*, size_t)>("flistxattr");
  const auto asked = static_cast<long long>(size);
  if (Decide(kFlistxattr) == Action::kFail) {
    return static_cast<ssize_t>(Trace(kFlistxattr, fd, asked, -1));
  }
  return static_cast<ssize_t>(Trace(kFlistxattr, fd, asked, next(fd, list, size)));
}

extern "C" ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
  static auto* next = Next<ssize_t(int, const char*, void*, size_t)>("fgetxattr");
  const auto asked = static_cast<long long>(size);
  if (Decide(kFgetxattr) == Action::kFail) {
    return static_cast<ssize_t>(Trace(kFgetxattr, fd, asked, -1, name));
  }
  return static_cast<ssize_t>(Trace(kFgetxattr, fd, asked, next(fd, name, value, size), name));
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size,
                         int flags) noexcept {
  static auto* next = Next<int(int, const char*, const void*, size_t, int)>("fsetxattr");
  const auto asked = static_cast<long long>(size);
  if (Decide(kFsetxattr) == Action::kFail) {
    return static_cast<int>(Trace(kFsetxattr, fd, asked, -1, name));
  }
  return static_cast<int>(Trace(kFsetxattr, fd, asked, next(fd, name, value, size, flags), name));
}

extern "C" int fremovexattr(int fd, const char* name) noexcept {
  static auto* next = Next<int(int, const char*)>("fremovexattr");
  if (Decide(kFremovexattr) == Action::kFail) {
    return static_cast<int>(Trace(kFremovexattr, fd, 0, -1, name));
  }
  return static_cast<int>(Trace(kFremovexattr, fd, 0, next(fd, name), name));
}

extern "C" int openat(int directory, const char* path, int flags, ...) {
  static auto* next = Next<OpenAtFunction>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenAtWith(next, directory, path, flags, mode);
}

extern "C" int openat64(int directory, const char* path, int flags, ...) {
  static auto* next = Next<OpenAtFunction>("openat64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenAtWith(next, directory, path, flags, mode);
}

extern "C" int fstatat(int directory, const char* path, struct stat* status, int flags) noexcept {
  static auto* next = Next<int(int, const char*, struct stat*, int)>("fstatat");
  if (Decide(kFstatat) == Action::kFail) {
    return static_cast<int>(Trace(kFstatat, directory, 0, -1, path));
  }
  return static_cast<int>(
      Trace(kFstatat, directory, 0, next(directory, path, status, flags), path));
}

extern "C" int fstatat64(int directory, const char* path, struct stat64* status,
                         int flags) noexcept {
  static auto* next = Next<int(int, const char*, struct stat64*, int)>("fstatat64");
  if (Decide(kFstatat) == Action::kFail) {
    return static_cast<int>(Trace(kFstatat, directory, 0, -1, path));
  }
  return static_cast<int>(
      Trace(kFstatat, directory, 0, next(directory, path, status, flags), path));
}

extern "C" int renameat(int from_directory, const char* from, int to_directory,
                        const char* to) noexcept {
  static auto* next = Next<int(int, const char*, int, const char*)>("renameat");
  if (Decide(kRenameat) == Action::kFail) {
    return static_cast<int>(Trace(kRenameat, from_directory, 0, -1, from));
  }
  return static_cast<int>(
      Trace(kRenameat, from_directory, 0, next(from_directory, from, to_directory, to), from));
}

extern "C" int unlinkat(int directory, const char* path, int flags) noexcept {
  static auto* next = Next<int(int, const char*, int)>("unlinkat");
  if (Decide(kUnlinkat) == Action::kFail) {
    return static_cast<int>(Trace(kUnlinkat, directory, 0, -1, path));
  }
  return static_cast<int>(Trace(kUnlinkat, directory, 0, next(directory, path, flags), path));
}

// The program ends through _exit; the trace is written first.
// NOLINTEND(readability-inconsistent-declaration-parameter-name)

extern "C" void _exit(int status) {
  WriteTrace();
  static auto* next = Next<void(int)>("_exit");
  if (next != nullptr) next(status);
  syscall(SYS_exit_group, status);
  __builtin_unreachable();
}
