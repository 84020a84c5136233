// The built program lists event files as a process: where it finds the
// file, what it prints for each size of file, and that it leaves it alone.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "model/expected_output.h"

#include "support/bounded_wait.h"
#include "support/descriptors.h"
#include "support/private_mounts.h"
#include "support/programs_under_test.h"
#include "support/quorvel_fixture.h"

namespace quorvel_test {
namespace {

using ListingTest = QuorvelTest;

TEST_F(ListingTest, ExampleScheduleListsByteForByte) {
  const std::string examples = QUORVEL_SOURCE_DIR "/examples";
  const QuorvelRun run = Run(Options({"RA=" + examples}));
  EXPECT_TRUE(run.result.exited);
  EXPECT_EQ(run.result.exit_status, 0);
  EXPECT_EQ(run.out, ReadWholeFile(examples + "/listing.txt"));
  EXPECT_EQ(run.err, "");
}

// The DOS tests, which have no model, count the example's writes to a
// device from examples/device-write-sizes.txt: one line per write, its size.
TEST_F(ListingTest, ExampleDeviceWritesAreTheModels) {
  const std::string examples = QUORVEL_SOURCE_DIR "/examples";
  const expected_output::Listing listing =
      expected_output::ExpectListing(ReadWholeFile(examples + "/events.ra"));
  std::string sizes;
  for (const expected_output::HandOver& hand_over :
       expected_output::HandOvers(listing, expected_output::OutputKind::kCharacterDevice)) {
    sizes += std::to_string(hand_over.size) + "\n";
  }
  EXPECT_EQ(ReadWholeFile(examples + "/device-write-sizes.txt"), sizes);
}

TEST_F(ListingTest, ExampleScheduleIsWhatTheRecordWriterMakes) {
  const std::string examples = QUORVEL_SOURCE_DIR "/examples";
  ChildOptions writer;
  writer.program = Programs().make_events;
  const int in = open((examples + "/schedule.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_NE(in, -1);
  writer.stdin_fd = in;
  const int out = OpenForOutput(Path("made.ra"));
  writer.stdout_fd = out;
  const ChildResult result = RunChild(writer);
  close(in);
  close(out);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadWholeFile(Path("made.ra")), ReadWholeFile(examples + "/events.ra"));
}

// Where the file is looked for: the cases every platform shares, with "/"
// as the separator, and those of POSIX's own way of finding the file.
TEST_F(ListingTest, FindsTheFileFromRa) {
  const std::string long_246(246 - scratch_.size() - 1, 'M');
  std::vector<RaLookupCase> cases = RaLookupCases(scratch_, '/');
  // Two RA entries are a test of their own here (TheFirstRaWins), which can
  // say why it is skipped under an emulator that passes only one.
  std::erase_if(cases, [](const RaLookupCase& c) { return c.name == "the first RA wins"; });
  const RaLookupCase posix_cases[] = {
      {"RA unset: the current directory",
       {"PATH=/bin"},
       {{"events.ra", kRecordA}},
       Listing({kRowA}),
       0},
      {"trailing slash", {"RA=@/host/"}, {{"host/events.ra", kRecordA}}, Listing({kRowA}), 0},
      {"trailing spaces stay in the name",
       {"RA=@/host  "},
       {{"host  /events.ra", kRecordA}, {"host/events.ra", kRecordB}},
       Listing({kRowA}),
       0},
      {"directories are not case-folded",
       {"RA=@/HOST"},
       {{"host/events.ra", kRecordB}},
       kReadError,
       1},
      {"an upper-case EVENTS.RA",
       {"RA=@/host"},
       {{"host/EVENTS.RA", kRecordA}},
       Listing({kRowA}),
       0},
      {"the exact name before any other case",
       {"RA=@/host"},
       {{"host/EVENTS.RA", kRecordB}, {"host/events.ra", kRecordA}},
       Listing({kRowA}),
       0},
      {"the byte-wise smallest of several",
       {"RA=@/host"},
       {{"host/Events.ra", kRecordB}, {"host/EVENTS.RA", kRecordA}, {"host/eVENTS.RA", kRecordB}},
       Listing({kRowA}),
       0},
      {"a longer name does not match",
       {"RA=@/host"},
       {{"host/events.ra~", kRecordB}},
       kReadError,
       1},
      {"far longer than a name can be",
       {"RA=@/" + long_246 + "/" + std::string(100, 'N')},
       {{long_246 + "/" + std::string(100, 'N') + "/events.ra", kRecordB}},
       kReadError,
       1},
  };
  cases.insert(cases.end(), std::begin(posix_cases), std::end(posix_cases));
  for (const RaLookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTree(scratch_);
    scratch_ = MakeTemporaryDirectory();
    for (const auto& [file, bytes] : c.files) WriteScratchFile(file, bytes);
    const QuorvelRun run = Run(Options(WithScratchDirectory(c.environment, scratch_)));
    EXPECT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.exit_status, c.status);
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, "");
  }
}

// An environment may name RA twice; the first is the one the program reads.
TEST_F(ListingTest, TheFirstRaWins) {
  if (!Programs().emulator.empty()) {
    GTEST_SKIP() << "qemu-user hands the program one entry per name, the last one, so a "
                    "second RA never reaches it";
  }
  WriteScratchFile("first/events.ra", kRecordA);
  WriteScratchFile("second/events.ra", kRecordB);
  const QuorvelRun run = Run(Options({"RA=" + Path("first"), "RA=" + Path("second")}));
  EXPECT_TRUE(run.result.exited);
  EXPECT_EQ(run.result.exit_status, 0);
  EXPECT_EQ(run.out, Listing({kRowA}));
  EXPECT_EQ(run.err, "");
}

TEST_F(ListingTest, SizeOfTheFileDecidesTheEnd) {
  for (const FileSizeCase& c : FileSizeCases()) {
    SCOPED_TRACE(c.name);
    WriteScratchFile("events.ra", c.bytes);
    const QuorvelRun run = Run();
    EXPECT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.exit_status, c.status);
    EXPECT_EQ(run.out, c.expected);
  }
}

// A FIFO named events.ra is read until its writer closes it: the rows of
// the whole records, then the report of the read that gets nothing. A
// program that opened it as a writer too would wait there for ever.
TEST_F(ListingTest, FifoEndsWhenItsWriterCloses) {
  const std::string three_records = kTwoRecords + kRecordB;
  const std::string listed = Listing({kTwoRows[0], kTwoRows[1], kRowB}) + kShortReadReport;
  struct Case {
    const char* name;
    std::string written;
  };
  const Case cases[] = {
      {"three records", three_records},
      {"three records and part of a fourth", three_records + kRecordA.substr(0, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fifo = Path("events.ra");
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ChildOptions options = Options();
    int out = OpenForOutput(Path("listing"));
    options.stdout_fd = out;
    const pid_t child = StartChild(options);
    CloseDescriptor(out);
    ASSERT_NE(child, -1);
    // A writer that does not wait gets the FIFO once the program has it
    // open for reading.
    int writer = -1;
    EXPECT_TRUE(WaitUntil([&] {
      writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return writer != -1;
    }));
    if (writer != -1) {
      EXPECT_EQ(write(writer, c.written.data(), c.written.size()),
                static_cast<ssize_t>(c.written.size()));
      CloseDescriptor(writer);
    }
    const ChildResult result = WaitForChild(child, std::chrono::seconds(10));
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 100);
    EXPECT_EQ(ReadWholeFile(Path("listing")), listed);
  }
}

TEST_F(ListingTest, ArgumentsChangeNothing) {
  WriteScratchFile("events.ra", kRecordA + kRecordB);
  ChildOptions options = Options();
  options.arguments = {"--help", "--version", "-x", "events.ra", "RA=elsewhere"};
  const QuorvelRun run = Run(options);
  EXPECT_EQ(run.result.exit_status, 0);
  EXPECT_EQ(run.out, Listing({kRowA, kRowB}));
  EXPECT_EQ(run.err, "");
}

TEST_F(ListingTest, EventFileIsNeverChanged) {
  const std::string bytes = kRecordA + kRecordB + "partial";
  WriteScratchFile("events.ra", bytes);
  const FileState before = StateOf(Path("events.ra"));
  const QuorvelRun run = Run();
  EXPECT_EQ(run.result.exit_status, 100);
  EXPECT_EQ(StateOf(Path("events.ra")), before);
  EXPECT_EQ(before.bytes, bytes);
}

// The file is opened for reading only: a file the user may read lists,
// whoever may write it, and one the user may not read fails like a missing
// one. Root may read anything, so as root the run drops to 'nobody', and
// the files of the cases that name an owner get that owner; a run that is
// not root's has no other user's files to try, and leaves those cases out.
TEST_F(ListingTest, AFileListsWhenTheUserMayReadIt) {
  enum class Owner { kTheUser, kRoot };
  struct Case {
    const char* name;
    Owner owner;
    mode_t mode;
    std::string expected;
    int status;
  };
  const Case cases[] = {
      {"0644, root's: the user may read it only", Owner::kRoot, 0644, Listing({kRowA}), 0},
      {"0444, the user's: nobody may write it", Owner::kTheUser, 0444, Listing({kRowA}), 0},
      {"0666, root's: anyone may write it", Owner::kRoot, 0666, Listing({kRowA}), 0},
      {"0200, the user's: write-only", Owner::kTheUser, 0200, kReadError, 1},
      {"0600, root's: the user may neither read nor write it", Owner::kRoot, 0600, kReadError, 1},
      {"0000, the user's: no access", Owner::kTheUser, 0000, kReadError, 1},
  };
  const bool as_root = geteuid() == 0;
  uid_t nobody_uid = 0;
  gid_t nobody_gid = 0;
  if (as_root) {
    ASSERT_TRUE(LookUpNobody(nobody_uid, nobody_gid));
  }
  ChildOptions options = Options();
  options.run_as_nobody = as_root;
  // A copy in the scratch directory, which 'nobody' can reach wherever the
  // build directory lies.
  options.program = Path("quorvel");
  WriteWholeFile(options.program, ReadWholeFile(Programs().quorvel), 0755);
  for (const Case& c : cases) {
    if (c.owner == Owner::kRoot && !as_root) continue;
    SCOPED_TRACE(c.name);
    WriteScratchFile("events.ra", kRecordA, c.mode);
    if (as_root && c.owner == Owner::kTheUser) {
      ASSERT_EQ(chown(Path("events.ra").c_str(), nobody_uid, nobody_gid), 0);
    }
    const FileState before = StateOf(Path("events.ra"));
    const QuorvelRun run = Run(options);
    EXPECT_EQ(run.result.exit_status, c.status);
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(StateOf(Path("events.ra")), before);
    unlink(Path("events.ra").c_str());
  }
}

// A file on a read-only mount, which not even root may write, lists.
TEST_F(ListingTest, FileOnAReadOnlyMountLists) {
  WriteScratchFile("host/events.ra", kRecordA);
  ReadOnlyMount read_only = MountReadOnly(Path("host"));
  if (!read_only.mounted) GTEST_SKIP() << read_only.why_not;
  const QuorvelRun run = Run(Options({"RA=" + Path("host")}));
  UnmountReadOnly(&read_only);
  EXPECT_EQ(run.result.exit_status, 0);
  EXPECT_EQ(run.out, Listing({kRowA}));
  EXPECT_EQ(run.err, "");
}

// Nothing is written, and nothing says so: the event file is never held
// by a descriptor that could write, so closing it sends watchers of the
// file (file-sync and backup tools) no IN_CLOSE_WRITE, only the
// IN_CLOSE_NOWRITE of a reader. The events are queued by the time the
// program has been reaped: a process's files are closed before it ends.
TEST_F(ListingTest, ListingSendsNoCloseAfterWrite) {
  struct Case {
    const char* name;
    const char* file;  // the name on disk
    std::string bytes;
    int status;
  };
  const Case cases[] = {
      {"a whole listing: the program closes the file", "events.ra", kTwoRecords, 0},
      {"a short record: the end of the process closes it", "events.ra", kTwoRecords + "x", 100},
      {"found in another letter case", "EVENTS.RA", kTwoRecords, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTree(scratch_);
    scratch_ = MakeTemporaryDirectory();
    WriteScratchFile(c.file, c.bytes);
    int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_NE(watcher, -1);
    ASSERT_NE(inotify_add_watch(watcher, Path(c.file).c_str(),
                                IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY),
              -1);
    const QuorvelRun run = Run();
    EXPECT_EQ(run.result.exit_status, c.status);
    int closes_after_write = 0;
    int closes_after_reading = 0;
    int modifications = 0;
    alignas(inotify_event) char events[4096];
    for (;;) {
      const ssize_t got = read(watcher, events, sizeof events);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if ((event->mask & IN_CLOSE_WRITE) != 0) ++closes_after_write;
        if ((event->mask & IN_CLOSE_NOWRITE) != 0) ++closes_after_reading;
        if ((event->mask & IN_MODIFY) != 0) ++modifications;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    CloseDescriptor(watcher);
    EXPECT_EQ(closes_after_write, 0);
    EXPECT_EQ(modifications, 0);
    // The watch saw the program's descriptor, and only that one.
    EXPECT_EQ(closes_after_reading, 1);
  }
}

}  // namespace
}  // namespace quorvel_test
