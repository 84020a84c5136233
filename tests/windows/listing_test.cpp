// quorvel.exe lists event files as a process: where it finds the file, what
// it prints for each size of file, how it shares the file, and that it
// leaves it alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "windows/quorvel_process.h"

namespace quorvel_test {
namespace {

using ListingTest = QuorvelProcessTest;

TEST_F(ListingTest, ExampleScheduleListsByteForByte) {
  const std::string examples = NativePath(QUORVEL_EXAMPLES_DIR);
  const std::string expected = ReadWholeFile(examples + "\\listing.txt");
  ASSERT_FALSE(expected.empty());
  for (const std::string& ra : {examples, examples + "\\"}) {
    SCOPED_TRACE(ra);
    const RunResult run = Run(WithEnvironment({"RA=" + ra}));
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(ListingTest, RowsAreTheRecordsAsStored) {
  EventFields over_long = {0, "", 0, 0, 0, ""};
  std::string over_long_record = EncodeEventRecord(over_long);
  over_long_record.replace(1, 6,
                           "\x09"
                           "12:34");  // a length byte past its capacity
  over_long_record.replace(10, 9,
                           "\xFF"
                           "31.12.99");
  const std::string records = EncodeEventRecord({1, "08:00", 0, 127, 0, "21.12.26"}) +
                              EncodeEventRecord({2, "9:5", 7, 128, 1, "1.1.27"}) +
                              EncodeEventRecord({0, "", 255, 64, 255, ""}) +
                              EncodeEventRecord({3, "\xE9t\xE9", 42, 1, 0, "\x80\xFF"}) +
                              over_long_record;
  WriteScratchFile("events.ra", records);
  const RunResult run = Run({});
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.out,
            Listing({"ENA 08:00 000 XXXXXXX         21.12.26", "DIS 9:5 007 -------  ****   1.1.27",
                     "DEL  255 X------  ****   ", "\xE9t\xE9 042 ------X         \x80\xFF",
                     "DEL 12:34 000 -------         31.12.99"}));
  EXPECT_EQ(run.err, "");
}

// Where the file is looked for: the cases every platform shares, with "\"
// as the separator, and those of Windows's own way of finding the file.
TEST_F(ListingTest, FindsTheFileFromRa) {
  std::vector<RaLookupCase> cases = RaLookupCases(scratch_, '\\');
  const RaLookupCase windows_cases[] = {
      {"RA unset: the current directory", {}, {{"events.ra", kRecordA}}, Listing({kRowA}), 0},
      // Windows itself would find "ra" as well; the host system's name is RA,
      // which the shared cases hold the program to.
      {"names match without regard to case",
       {"RA=@\\HOST"},
       {{"host\\EVENTS.RA", kRecordA}},
       Listing({kRowA}),
       0},
  };
  cases.insert(cases.end(), std::begin(windows_cases), std::end(windows_cases));
  for (const RaLookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (const auto& [file, bytes] : c.files) WriteScratchFile(file, bytes);
    const RunResult run = Run(WithEnvironment(WithScratchDirectory(c.environment, scratch_)));
    EXPECT_EQ(run.status, static_cast<DWORD>(c.status));
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(ListingTest, SizeOfTheFileDecidesTheEnd) {
  for (const FileSizeCase& c : FileSizeCases()) {
    SCOPED_TRACE(c.name);
    WriteScratchFile("events.ra", c.bytes);
    const RunResult run = Run({});
    EXPECT_EQ(run.status, static_cast<DWORD>(c.status));
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(ListingTest, ArgumentsChangeNothing) {
  WriteScratchFile("events.ra", kRecordA + kRecordB);
  RunOptions options;
  options.arguments = "/? --help -x events.ra RA=elsewhere";
  const RunResult run = Run(options);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.out, Listing({kRowA, kRowB}));
}

// The file is opened for reading only, sharing reading and writing: the
// host system may hold it open for writing meanwhile, whether or not it
// lets others write it too, and only a holder that lets nobody read it
// keeps the program out. It is never changed.
TEST_F(ListingTest, OpensForReadingWithReadingAndWritingShared) {
  struct Case {
    const char* name;
    DWORD holder_share;  // 0: nobody holds the file open
    std::string expected;
    DWORD status;
  };
  const Case cases[] = {
      {"nobody holds it", 0, Listing({kRowA, kRowB}), 0},
      {"held by a writer that shares it", FILE_SHARE_READ | FILE_SHARE_WRITE,
       Listing({kRowA, kRowB}), 0},
      {"held by a writer that lets others read only", FILE_SHARE_READ, Listing({kRowA, kRowB}), 0},
      {"held by a writer that lets nobody read", FILE_SHARE_WRITE, kReadError, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScratchFile("events.ra", kRecordA + kRecordB);
    const std::string path = Path("events.ra");
    const FileState before = StateOf(path);
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.holder_share != 0) {
      holder = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, c.holder_share, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    const RunResult run = Run({});
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(StateOf(path), before);
  }
}

// Wine run by root lets root open such a file for writing all the same;
// the build machine's tests run Wine as an ordinary user, where it does
// not (process/under_wine_test.cpp).
TEST_F(ListingTest, AFileWithTheReadOnlyAttributeLists) {
  WriteScratchFile("events.ra", kRecordA);
  const std::string path = Path("events.ra");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  const RunResult run = Run({});
  EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.out, Listing({kRowA}));
}

// The event file a named pipe, whose writer goes away after the records:
// the pipe's end is the end of the input, as a file's is, and a listing
// that has no size to reach ends there with 100, not with the broken pipe.
TEST_F(ListingTest, ANamedPipeEndsWhenItsWriterHasGone) {
  EventPipe pipe;
  ASSERT_TRUE(pipe.Made()) << GetLastError();
  RunOptions options = WithEnvironment({"RA=" + pipe.Home()});
  options.while_running = [&](HANDLE /*program*/, ULONGLONG deadline) {
    EXPECT_TRUE(pipe.Connect(deadline)) << "the program did not open the pipe";
    EXPECT_TRUE(pipe.Write(kTwoRecords, deadline));
    pipe.Close();
  };
  const RunResult run = Run(options);
  EXPECT_EQ(run.status, 100u);
  EXPECT_EQ(run.out, Listing({kTwoRows[0], kTwoRows[1]}) + kShortReadReport);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace quorvel_test
