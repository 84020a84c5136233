// The listing's cases: where RA leads, the open, short files, standard
// output of each kind, and the DOS calls a listing makes.
#include "case_groups.h"

#include <cstdint>
#include <string_view>

#include "dos_harness.h"

namespace dostest {

void HomeDirectoryCases() {
  {
    const Text directory = StartCase("RA names the directory");
    const Text ra = Entry("RA", directory);
    const Outcome& run = RunProgram({.environment = {"RAX=C:\\NONE", "R=C:\\NONE", ra.View()}});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    const Text directory = StartCase("RA ends in a backslash");
    const Text ra = Entry("RA", directory, "\\");
    const Outcome& run = RunProgram({.environment = {"PATH=C:\\", ra.View(), "RA=C:\\NONE"}});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    const Text directory = StartCase("RA unset: the current directory");
    const Outcome& run = RunProgram({.environment = {"PATH=C:\\"}, .directory = directory.View()});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    const Text directory = StartCase("RA empty: the current directory");
    const Outcome& run = RunProgram({.environment = {"RA="}, .directory = directory.View()});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    const Text directory = StartCase("a lower-case ra is not RA");
    const Text ra = Entry("ra", directory);
    const Outcome& run = RunProgram({.environment = {ra.View()}});
    CheckRun(run, 1);
    CheckOutput(run, "ReadERROR\r\n");
  }
  {
    const Text directory = StartCase("arguments are ignored");
    const Outcome& run = RunInDirectory(directory, {.tail = " /? C:\\NONE x"});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
}

void OpenCases() {
  {
    StartCase("a missing directory");
    const Outcome& run = RunProgram({.environment = {"RA=C:\\NONE"}});
    CheckRun(run, 1);
    CheckOutput(run, "ReadERROR\r\n");
  }
  {
    // DOSBox's drives keep no attributes: the driver guards the file as
    // DOS guards a read-only one, by the mode the program opens it with.
    const Text directory = StartCase("a read-only file");
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kReadOnlyFile, .fault_function = 0x3D, .fault_at = 1, .fault_value = 5});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    // Whatever the open asks for, as a network drive or SHARE may answer.
    const Text directory = StartCase("the open denied (access denied)");
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kDosError, .fault_function = 0x3D, .fault_at = 1, .fault_value = 5});
    CheckRun(run, 1);
    CheckOutput(run, "ReadERROR\r\n");
  }
  {
    const Text directory = StartCaseWithoutSchedule("a directory named EVENTS.RA");
    Text events = directory;
    events.Add("\\EVENTS.RA");
    MakeDirectory(events);
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 1);
    CheckOutput(run, "ReadERROR\r\n");
  }
  {
    const Text directory = StartCase("a device error on the open");
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kDeviceError, .fault_function = 0x3D, .fault_at = 1, .fault_value = 2});
    CheckRun(run, 1);
    CheckOutput(run, "ReadERROR\r\n");
  }
}

void ShortFileCases() {
  {
    const Text directory = StartCase("an empty file", "");
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 100);
    CheckReportAfter(run, ListingHead(), 100);
  }
  {
    const Text directory =
        StartCase("a partial record", ExampleSchedule().substr(0, kRecordSize + 1));
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 100);
    const std::string_view listing = ExampleListing();
    const std::size_t first_row_end = listing.find('\n', ListingHead().size()) + 1;
    CheckReportAfter(run, listing.substr(0, first_row_end), 100);
  }
  {
    // Half a block at a time: what a read delivers is used as it comes.
    const Text directory = StartCase("a short read");
    const Outcome& run = RunInDirectory(
        directory, {.fault = Fault::kShortCount, .fault_function = 0x3F, .fault_at = 1});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
}

void OutputCases() {
  {
    const Text directory = StartCase("standard output on NUL");
    const Outcome& run = RunInDirectory(directory, {.output = Output::kNul});
    CheckRun(run, 0);
    CheckNumber(run.calls[0x40], ExampleDeviceWrites(), "the writes to a device");
  }
  {
    const Text directory = StartCase("standard output on CON");
    SetMode(3);
    const Outcome& run = RunInDirectory(directory, {.output = Output::kCon});
    CheckRun(run, 0);
    CheckCells(0, 0, kBanner, 0x07);
    CheckCells(1, 0, ListingHead().substr(0, ListingHead().find('\r')), 0x07);
    CheckNumber(run.calls[0x40], ExampleDeviceWrites(), "the writes to a device");
  }
  {
    const Text directory = StartCase("standard output closed");
    const Outcome& run = RunInDirectory(directory, {.output = Output::kClosed});
    CheckRun(run, 6);
  }
}

// The calls the manual promises: the file is read a block of 8 KiB at a
// time, and a listing to a file is written 128 bytes at a time and once
// more for the rest. How many other calls a run makes is the program's
// own affair.
void CallCountCases() {
  struct Schedule {
    const char* name;
    unsigned copies;  // of the example
  };
  const Schedule schedules[] = {
      {"the calls of the example", 1},
      {"the calls of 1001 records", 143},  // 19019 bytes, three blocks
  };
  const auto example_records = static_cast<unsigned>(ExampleSchedule().size() / kRecordSize);
  const auto head_size = static_cast<unsigned>(ListingHead().size());
  const auto rows_size = static_cast<unsigned>(ExampleListing().size()) - head_size;
  constexpr unsigned kBlock = 8 * 1024;
  constexpr unsigned kHandOver = 128;
  for (const Schedule& schedule : schedules) {
    const unsigned records = schedule.copies * example_records;
    const unsigned schedule_size = records * kRecordSize;
    const unsigned listing_size = head_size + rows_size * schedule.copies;
    const Text directory = StartCase(schedule.name, ExampleSchedule(), schedule.copies);
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 0);
    CheckNumber(FileSize(CaseOutputPath().Path()), listing_size, "the listing's size");
    CheckNumber(run.calls[0x3F], (schedule_size + kBlock - 1) / kBlock, "the reads");
    CheckNumber(run.calls[0x40], (listing_size + kHandOver - 1) / kHandOver, "the writes");

    Text line;
    line.Add("calls for ").AddNumber(records).Add(" records, ").AddNumber(schedule_size);
    line.Add(" bytes, listed to a file: ").AddNumber(run.calls[0x3F]).Add(" reads, ");
    line.AddNumber(run.calls[0x40]).Add(" writes");
    Report(line.View());
  }
}

}  // namespace dostest
