// quorvel-make-events.exe as a process: the records it writes, -o replacing
// a file only once every line is right, the schedule named on the command
// line, and what it says about a wrong line.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/event_writer.h"
#include "windows/quorvel_process.h"

namespace quorvel_test {
namespace {

using namespace std::string_literals;
using MakeEventsTest = QuorvelProcessTest;

const std::string kName = "quorvel-make-events: ";
const std::string kSchedule = "1 08:00 5 0x3E 0 21.12.26\r\n2 \"\" 0 0x41 1 \"\"\r\n";
const std::string kRecords = EncodeEventRecord({1, "08:00", 5, 0x3E, 0, "21.12.26"}) +
                             EncodeEventRecord({2, "", 0, 0x41, 1, ""});
const std::string kOldRecords = EncodeEventRecord({2, "old", 9, 9, 9, "old"});

RunOptions MakeEvents(const std::string& arguments, const std::string& input = "") {
  RunOptions options;
  options.program = QUORVEL_MAKE_EVENTS;
  options.arguments = arguments;
  options.input = input;
  return options;
}

// The names in `directory`, sorted, without the runner's own files.
std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != ".." && name != ".stdout" && name != ".stderr") {
      names.push_back(name);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(MakeEventsTest, RecordsGoToStandardOutputFromStandardInputOrANamedSchedule) {
  WriteScratchFile("schedule.txt", kSchedule);
  for (const RunOptions& options :
       {MakeEvents("", Path("schedule.txt")), MakeEvents("schedule.txt"),
        MakeEvents("-", Path("schedule.txt"))}) {
    SCOPED_TRACE(options.arguments);
    const RunResult run = Run(options);
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.out, kRecords);
    EXPECT_EQ(run.err, "");
  }
}

// A wrong line leaves the file as it was; a good schedule replaces it, and
// nothing else is left in the directory either way.
TEST_F(MakeEventsTest, OutputOptionReplacesTheFileOnlyWhenEveryLineIsRight) {
  struct Case {
    const char* name;
    std::string schedule;
    std::string file_after;
    DWORD status;
    std::string err;
  };
  // Standard error is text, whose lines end in CR LF on Windows.
  const Case cases[] = {
      {"a good schedule", kSchedule, kRecords, 0, ""},
      {"one wrong date", kSchedule + "1 a 0 0 0 21.12.2026\r\n", kOldRecords, 2,
       kName + "schedule.txt:3: last run: \"21.12.2026\" has 10 bytes: expected at most 8\r\n" +
           kName + "nothing written\r\n"},
      {"a byte-order mark and a NUL",
       "\xEF\xBB\xBF"
       "1 \"a\0bcdef\" 0 0 0 b\r\n"s,
       kOldRecords, 2,
       kName + "schedule.txt:1: start time: \"a\\x00bcdef\" has 7 bytes: expected at most 5\r\n" +
           kName + "nothing written\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScratchFile("host\\EVENTS.RA", kOldRecords);
    WriteScratchFile("schedule.txt", c.schedule);
    const RunResult run = Run(MakeEvents("-o host\\EVENTS.RA schedule.txt"));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReadWholeFile(Path("host\\EVENTS.RA")), c.file_after);
    EXPECT_EQ(Entries(Path("host")), std::vector<std::string>{"EVENTS.RA"});
  }
}

TEST_F(MakeEventsTest, OutputOptionMakesANewFileAndRefusesADirectory) {
  WriteScratchFile("schedule.txt", kSchedule);
  RunResult run = Run(MakeEvents("-o new.ra schedule.txt"));
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(ReadWholeFile(Path("new.ra")), kRecords);

  ASSERT_TRUE(CreateDirectoryA(Path("folder.ra").c_str(), nullptr));
  run = Run(MakeEvents("-o folder.ra schedule.txt"));
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.err, kName + "\"folder.ra\": it is a directory: nothing written\r\n");
  EXPECT_EQ(Entries(scratch_), (std::vector<std::string>{"folder.ra", "new.ra", "schedule.txt"}));
}

// NUL is a character device but no console: records written there are
// checked and dropped, as a schedule is checked with > NUL.
TEST_F(MakeEventsTest, RecordsMayGoToNul) {
  WriteScratchFile("schedule.txt", kSchedule);
  RunOptions options = MakeEvents("schedule.txt");
  options.output = Output::kNul;
  const RunResult run = Run(options);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.err, "");
}

// The zip holds README.TXT, not the manual pages: the usage sends its
// reader there.
TEST_F(MakeEventsTest, HelpPointsToWhatTheZipHolds) {
  const RunResult run = Run(MakeEvents("--help"));
  EXPECT_EQ(run.status, 0u);
  EXPECT_NE(run.out.find("README.TXT"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("(1)"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("(5)"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

// The schedule is never replaced by its own records, and a file of more
// names than one is left as it was.
TEST_F(MakeEventsTest, OutputOptionRefusesTheScheduleItselfAndAFileOfOtherNames) {
  WriteScratchFile("schedule.txt", kSchedule);
  RunResult run = Run(MakeEvents("-o schedule.txt schedule.txt"));
  EXPECT_EQ(run.status, 2u);
  EXPECT_EQ(run.err, kName +
                         "\"schedule.txt\" is the schedule itself: -o names the event file to "
                         "replace, never the text: nothing written\r\n");
  EXPECT_EQ(ReadWholeFile(Path("schedule.txt")), kSchedule);

  WriteScratchFile("events.ra", kOldRecords);
  ASSERT_TRUE(CreateHardLinkA(Path("other.ra").c_str(), Path("events.ra").c_str(), nullptr));
  run = Run(MakeEvents("--output=events.ra schedule.txt"));
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.err, kName +
                         "\"events.ra\": it has 2 names (hard links), which a new file would "
                         "part: the other names would keep the old records: nothing written\r\n");
  EXPECT_EQ(ReadWholeFile(Path("events.ra")), kOldRecords);
  EXPECT_EQ(ReadWholeFile(Path("other.ra")), kOldRecords);
}

// --dump writes the same text as on every other system, lines ending in LF
// alone, and the text makes the same bytes again; a partial record at the
// end is named and ends the run with status 3.
TEST_F(MakeEventsTest, DumpWritesTheTextThatMakesTheSameBytes) {
  const std::string records = kRecords + EncodeEventRecord({7, "\x1B[2J", 1, 0x80, 2, "\r\n\x9B"});
  const std::string text =
      "# status, start time, level, days, forced, last run\n"
      "ENA 08:00 5 -XXXXX- 0 21.12.26\n"
      "DIS \"\" 0 X-----X 1 \"\"\n"
      "7 \"\"\\x1B\"[2J\" 1 0x80 2 \"\"\\x0D\\x0A\\x9B\n";
  WriteScratchFile("EVENTS.RA", records);
  RunResult run = Run(MakeEvents("--dump EVENTS.RA"));
  EXPECT_EQ(run.status, 0u) << run.err;
  // A named file's text ends in the line of its origin, its full path
  // with the separators as they are.
  ASSERT_GT(run.out.size(), text.size());
  EXPECT_EQ(run.out.substr(0, text.size()), text);
  const std::string origin = run.out.substr(text.size());
  EXPECT_EQ(origin.substr(0, 15), "# dumped from \"");
  EXPECT_NE(origin.find("\\EVENTS.RA\" sha256 "), std::string::npos) << origin;
  EXPECT_EQ(origin.back(), '\n');
  EXPECT_EQ(run.err, "");
  run = Run(MakeEvents("--dump", Path("EVENTS.RA")));
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.out, text);

  WriteScratchFile("schedule.txt", text);
  run = Run(MakeEvents("schedule.txt"));
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.out, records);

  WriteScratchFile("EVENTS.RA", records.substr(0, 20));
  run = Run(MakeEvents("--dump EVENTS.RA"));
  EXPECT_EQ(run.status, 3u);
  EXPECT_EQ(run.out.substr(0, run.out.find("# dumped from \"")),
            text.substr(0, text.find("DIS \"\"")));
  EXPECT_EQ(run.err, kName +
                         "\"EVENTS.RA\" ends in a partial record: 1 byte at offset 19, not in the "
                         "text (a record has 19)\r\n");
}

// --edit under Windows with a batch file as the editor, waited for: the
// copy has CR LF line ends, a line the batch file appends is written, and
// a byte-order mark that Notepad adds is taken.
TEST_F(MakeEventsTest, EditRunsABatchFileAsTheEditorAndWaitsForIt) {
  const std::string records = EncodeEventRecord({1, "08:00", 5, 0x3E, 0, "21.12.26"}) +
                              EncodeEventRecord({2, "22:00", 0, 0x41, 1, ""});
  WriteScratchFile("host\\events.ra", records);
  WriteScratchFile("tmp\\keep", "");
  WriteScratchFile("editor.bat",
                   "@echo off\r\n"
                   "copy /b %1 \"%~dp0seen.txt\" > nul\r\n"
                   "echo DIS 09:00 1 -MTWTF- 0 \"\">> %1\r\n");
  RunOptions options = MakeEvents("--edit");
  options.environment = {"RA=" + Path("host"),
                         "EDITOR=" + Path("editor.bat"),
                         "TMP=" + Path("tmp"),
                         "TEMP=" + Path("tmp"),
                         "SystemRoot=C:\\windows",
                         "ComSpec=C:\\windows\\system32\\cmd.exe",
                         "PATH=C:\\windows\\system32;C:\\windows"};
  RunResult run = Run(options);
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(ReadWholeFile(Path("host\\events.ra")),
            records + EncodeEventRecord({2, "09:00", 1, 0x3E, 0, ""}));
  EXPECT_EQ(ReadWholeFile(Path("seen.txt")),
            "# status, start time, level, days, forced, last run\r\n"
            "ENA 08:00 5 -XXXXX- 0 21.12.26\r\nDIS 22:00 0 X-----X 1 \"\"\r\n");
  EXPECT_EQ(Entries(Path("tmp")), std::vector<std::string>{"keep"});
  // Notepad's byte-order mark, and nothing else: no change.
  WriteScratchFile("bom.bat",
                   "@echo off\r\n"
                   "copy /b \"%~dp0bom.txt\" + %1 \"%~dp0both.txt\" > nul\r\n"
                   "copy /b \"%~dp0both.txt\" %1 > nul\r\n");
  WriteScratchFile("bom.txt", "\xEF\xBB\xBF");
  options.environment[1] = "EDITOR=" + Path("bom.bat");
  run = Run(options);
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.err, kName + "no change made\r\n");
}

}  // namespace
}  // namespace quorvel_test
