// A fixture for running the built quorvel as a process: a scratch directory
// for event files and captured output, and expected-output builders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/event_writer.h"
#include "support/scratch_files.h"
#include "support/shared_cases.h"

namespace quorvel_test {

// A file's bytes and modification time, to show that a run left it alone.
struct FileState {
  std::string bytes;
  long long modified_seconds = -1;
  long modified_nanoseconds = -1;
  bool operator==(const FileState&) const = default;
};
FileState StateOf(const std::string& path);

struct QuorvelRun {
  ChildResult result;
  std::string out;  // standard output, when it went to the captured file
  std::string err;  // standard error
};

class QuorvelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // `relative` inside the scratch directory.
  std::string Path(const std::string& relative) const;
  // Creates the directory `relative` (and its parents) in the scratch directory.
  void MakeDirectory(const std::string& relative) const;
  // Writes `bytes` as the file `relative`, creating its directories.
  void WriteScratchFile(const std::string& relative, const std::string& bytes,
                        mode_t mode = 0644) const;

  // Runs quorvel in the scratch directory with `environment` as its whole
  // environment, no controlling terminal, standard output and standard
  // error captured to files.
  ChildOptions Options(std::vector<std::string> environment = {}) const;
  QuorvelRun Run(const ChildOptions& options) const;
  QuorvelRun Run() const { return Run(Options()); }

  std::string scratch_;
};

// The event file is a FIFO that the test feeds, so the program waits in a
// read at a point the test chooses. Standard output goes to the file
// "listing" unless the test gives another.
class FifoEventFileTest : public QuorvelTest {
 protected:
  void TearDown() override;

  // Starts the program; `options` come from Options() with changes.
  void Start(ChildOptions options);
  void Start() { Start(Options()); }

  // Feeds `records` and waits until the program has read them all and
  // sleeps in its next read.
  void Feed(const std::string& records) const;

  // Waits for the program to end.
  ChildResult End();

  std::string Listed() const { return ReadWholeFile(Path("listing")); }

  int feed_ = -1;
  int out_ = -1;
  pid_t child_ = -1;
};

}  // namespace quorvel_test
