// Running quorvel.exe as a process on Windows: a scratch directory for
// event files, the program started with a chosen environment and standard
// output, and what it left behind.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/shared_cases.h"

namespace quorvel_test {

// Where the program's standard output goes.
enum class Output {
  kFile,  // a disk file, read back after the run
  kPipe,  // a pipe, read to its end while the program runs
  kNul,   // the null device, a character device
  kNone,  // no handle at all
  // Two that refuse every write: a file opened for reading only, and a pipe
  // whose reader has closed its end.
  kReadOnlyFile,
  kPipeWithoutReader,
};

struct RunOptions {
  std::vector<std::string> environment;  // the whole environment, "NAME=value" each
  std::string arguments;                 // the command line after the program's name
  Output output = Output::kFile;
  std::string program = QUORVEL_BINARY;  // the program to run
  std::string input;                     // a file for standard input; NUL when empty
  // What the test does on its one thread once the program has started and
  // before its end is waited for, given the program's process and the
  // run's deadline (of GetTickCount64), which it must keep to: to serve a
  // pipe, say.
  std::function<void(HANDLE program, ULONGLONG deadline)> while_running;
};

// Options for a run with `environment` and nothing else changed.
inline RunOptions WithEnvironment(std::vector<std::string> environment) {
  RunOptions options;
  options.environment = std::move(environment);
  return options;
}

struct RunResult {
  bool ended = false;  // within the bound; a run that was not is stopped
  DWORD status = 0;
  std::string out;  // what went to the file or the pipe
  std::string err;
};

// `path` with every "/" turned into "\", as Windows users write names.
std::string NativePath(std::string path);
std::string ReadWholeFile(const std::string& path);

// A file's bytes and last write time, to show that a run left it alone.
struct FileState {
  std::string bytes;
  ULONGLONG last_written = 0;
  bool operator==(const FileState&) const = default;
};
FileState StateOf(const std::string& path);

// The event file as a named pipe that the test serves while the program
// runs (RunOptions::while_running): RA=Home() leads the program to it. The
// program opens it as a client, for reading and writing; the test writes
// records into it and then closes it, as a writer that has gone. Every wait
// keeps to the run's deadline.
class EventPipe {
 public:
  EventPipe();
  EventPipe(const EventPipe&) = delete;
  EventPipe& operator=(const EventPipe&) = delete;
  ~EventPipe() { Close(); }

  // Made when the object is; false if it could not be.
  bool Made() const { return pipe_ != INVALID_HANDLE_VALUE; }
  std::string Home() const { return home_; }
  // Waits until the program has opened it.
  bool Connect(ULONGLONG deadline);
  // Writes `records` into it, which the program can then read.
  bool Write(const std::string& records, ULONGLONG deadline);
  // Waits until the program has read everything written into it.
  bool WaitUntilRead(ULONGLONG deadline);
  // The writer goes away: the program's read after what was written finds
  // the pipe broken.
  void Close();

 private:
  bool Finish(ULONGLONG deadline);

  std::string home_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE done_ = nullptr;
  OVERLAPPED overlapped_ = {};
};

class QuorvelProcessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // `relative` (with "\" separators) inside the scratch directory.
  std::string Path(const std::string& relative) const;
  // Writes `bytes` as the file `relative`, creating its directories.
  void WriteScratchFile(const std::string& relative, const std::string& bytes) const;

  // Runs quorvel.exe (or options.program) in the scratch directory, without
  // a console, with standard input from NUL (or options.input) and standard
  // error to a file. Bounded: a run
  // that has not ended after 10 s is stopped.
  RunResult Run(const RunOptions& options) const;

  std::string scratch_;
};

}  // namespace quorvel_test
