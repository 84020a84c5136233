// The process-test fixture.
#include "support/quorvel_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/bounded_wait.h"
#include "support/descriptors.h"
#include "support/programs_under_test.h"

namespace quorvel_test {

FileState StateOf(const std::string& path) {
  FileState state;
  state.bytes = ReadWholeFile(path);
  struct stat status;
  if (stat(path.c_str(), &status) == 0) {
    state.modified_seconds = status.st_mtim.tv_sec;
    state.modified_nanoseconds = status.st_mtim.tv_nsec;
  }
  return state;
}

void QuorvelTest::SetUp() { scratch_ = MakeTemporaryDirectory(); }

void QuorvelTest::TearDown() { RemoveTree(scratch_); }

std::string QuorvelTest::Path(const std::string& relative) const {
  return scratch_ + "/" + relative;
}

void QuorvelTest::MakeDirectory(const std::string& relative) const {
  std::size_t at = 0;
  while (at != std::string::npos) {
    const std::size_t slash = relative.find('/', at);
    mkdir(Path(relative.substr(0, slash)).c_str(), 0755);
    at = slash == std::string::npos ? slash : slash + 1;
  }
}

void QuorvelTest::WriteScratchFile(const std::string& relative, const std::string& bytes,
                                   mode_t mode) const {
  const std::size_t slash = relative.rfind('/');
  if (slash != std::string::npos) MakeDirectory(relative.substr(0, slash));
  WriteWholeFile(Path(relative), bytes, mode);
}

ChildOptions QuorvelTest::Options(std::vector<std::string> environment) const {
  ChildOptions options;
  options.program = Programs().quorvel;
  options.environment = std::move(environment);
  options.working_directory = scratch_;
  return options;
}

QuorvelRun QuorvelTest::Run(const ChildOptions& options) const {
  ChildOptions captured = options;
  const std::string out_path = Path(".stdout");
  const std::string err_path = Path(".stderr");
  const int out = OpenForOutput(out_path);
  const int err = OpenForOutput(err_path);
  if (captured.stdout_fd == -1) captured.stdout_fd = out;
  if (captured.stderr_fd == -1) captured.stderr_fd = err;
  QuorvelRun run;
  run.result = RunChild(captured);
  close(out);
  close(err);
  run.out = ReadWholeFile(out_path);
  run.err = ReadWholeFile(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return run;
}

void FifoEventFileTest::TearDown() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    WaitForChild(child_);
  }
  CloseDescriptor(feed_);
  CloseDescriptor(out_);
  QuorvelTest::TearDown();
}

void FifoEventFileTest::Start(ChildOptions options) {
  ASSERT_EQ(mkfifo(Path("events.ra").c_str(), 0644), 0);
  // Opened for reading and writing, so that the program's open finds a
  // writer and does not wait, and the FIFO never ends: the program waits in
  // its reads until the test feeds it or ends it.
  feed_ = open(Path("events.ra").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_NE(feed_, -1);
  if (options.stdout_fd == -1) {
    out_ = OpenForOutput(Path("listing"));
    options.stdout_fd = out_;
  }
  child_ = StartChild(options);
  ASSERT_NE(child_, -1);
}

void FifoEventFileTest::Feed(const std::string& records) const {
  ASSERT_EQ(write(feed_, records.data(), records.size()), static_cast<ssize_t>(records.size()));
  ASSERT_TRUE(WaitUntil([&] { return PendingInputBytes(feed_) == 0; }));
  ASSERT_TRUE(WaitUntilSleeping(child_));
}

ChildResult FifoEventFileTest::End() {
  const ChildResult result = WaitForChild(child_);
  child_ = -1;
  return result;
}

}  // namespace quorvel_test
