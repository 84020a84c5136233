// How the tests talk to the preloaded fault injector: the calls it knows,
// the environment variables it reads, and the trace it writes. Included by
// the injector and by the tests, so the two cannot drift apart.
#pragma once

namespace fault_injection {

// The calls the injector counts, can fail and traces, and their names in
// the settings and in the trace: those of the program, and those with
// which the record writer replaces a file, its ACL and extended attributes
// copied.
enum Call : int {
  kOpen,
  kRead,
  kWrite,
  kFstat,
  kClose,
  kFsync,
  kRename,
  kFchown,
  kFchmod,
  kFlistxattr,
  kFgetxattr,
  kFsetxattr,
  kFremovexattr,
  kOpenat,
  kFstatat,
  kRenameat,
  kUnlinkat,
  kCallCount
};
inline constexpr const char* kCallNames[kCallCount] = {
    "open",         "read",   "write",   "fstat",      "close",     "fsync",
    "rename",       "fchown", "fchmod",  "flistxattr", "fgetxattr", "fsetxattr",
    "fremovexattr", "openat", "fstatat", "renameat",   "unlinkat"};

// QUORVEL_FAULT=CALL:N:WHAT acts on the Nth call (counting from 1) of
// CALL. WHAT is an error number, which the call fails with, one of the
// short counts below, or the break. Every other call goes through
// unchanged.
inline constexpr char kFaultVariable[] = "QUORVEL_FAULT";
inline constexpr char kFaultFieldSeparator = ':';
// A read or write of more than one byte moves only half the bytes asked
// for (rounded down), or a single byte.
inline constexpr char kHalfCount[] = "short";
inline constexpr char kOneByte[] = "one";
// A read or write goes through whole, and then the process is sent SIGINT,
// as by a Ctrl-C typed just as the call came back: the break lands between
// that call and the next, at a moment no timing could choose.
inline constexpr char kBreakAfter[] = "break";

// QUORVEL_SWAP=N:FROM:TO exchanges the names FROM and TO (renameat2 with
// RENAME_EXCHANGE) just before the Nth call (counting from 1) of all the
// calls counted, whichever they are: a directory swapped for a symbolic
// link by another user at that very moment of the run.
inline constexpr char kSwapVariable[] = "QUORVEL_SWAP";

// QUORVEL_TRACE=PATH writes one line per call to PATH when the program ends
// (through _exit or exit): "CALL FD SIZE RESULT PATH", with SIZE the bytes
// asked for (of a read, a write, or an attribute's value; 0 otherwise),
// RESULT the return value or minus the error number, and PATH the name
// opened, the name renamed from, or the attribute's name (kNoPath for the
// other calls; FD is -1 for open and rename, and the directory's
// descriptor for the calls that end in "at").
inline constexpr char kTraceVariable[] = "QUORVEL_TRACE";
inline constexpr char kTraceLineFormat[] = "%s %d %lld %lld %s\n";
inline constexpr char kNoPath[] = "-";

}  // namespace fault_injection
