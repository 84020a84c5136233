// The faults' cases: each kind of call failing, a full disk, and the
// break keys.
#include "case_groups.h"

#include <cstdint>
#include <string_view>

#include "dos_harness.h"
#include "hooks.h"

namespace dostest {

// Each kind of call failing with a DOS error, and as a device error.
void FailedCallCases() {
  struct FailedCall {
    const char* name;
    Fault fault;
    std::uint8_t function;
    std::uint16_t at;
    std::uint16_t value;  // the DOS error or the device error number
    unsigned status;
    unsigned kept;  // bytes of the listing before the report
  };
  const unsigned head = static_cast<unsigned>(ListingHead().size());
  const auto whole = static_cast<unsigned>(ExampleListing().size());
  constexpr Fault kDos = Fault::kDosError;
  constexpr Fault kDevice = Fault::kDeviceError;
  const FailedCall failed_calls[] = {
      {"the first read fails (5)", kDos, 0x3F, 1, 5, 5, head},
      {"the close fails (6)", kDos, 0x3E, 1, 6, 6, whole},
      {"standard output's IOCTL fails (5)", kDos, 0x44, 1, 5, 5, 0},
      {"the first write fails (5): nothing of it is written", kDos, 0x40, 1, 5, 5, 0},
      {"the second write fails (29): only the first is kept", kDos, 0x40, 2, 29, 29, 128},
      {"a device error 0x2A on a write counts its low five bits", kDevice, 0x40, 2, 0x2A,
       150 + 0x0A, 128},
      {"a device error on the close", kDevice, 0x3E, 1, 12, 162, whole},
  };
  for (const FailedCall& call : failed_calls) {
    const Text directory = StartCase(call.name);
    const Outcome& run = RunInDirectory(directory, {.fault = call.fault,
                                                    .fault_function = call.function,
                                                    .fault_at = call.at,
                                                    .fault_value = call.value});
    CheckRun(run, call.status);
    CheckReportAfter(run, ExampleListing().substr(0, call.kept), call.status);
  }
  // Device error numbers 0 to 12 give 150 to 162; only the low five bits
  // of the number count.
  for (std::uint16_t number = 0; number <= 12; ++number) {
    const Text directory = StartCase("a device error on the first read");
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kDeviceError,
                                                    .fault_function = 0x3F,
                                                    .fault_at = 1,
                                                    .fault_value = number});
    CheckRun(run, 150u + number);
    CheckReportAfter(run, ListingHead(), 150u + number);
  }
  {
    // DOS ends the program itself: INT 1Bh must be back before it does.
    const Text directory = StartCase("a device error DOS allows no fail for");
    dostest_device_error_answer = 0xFF;
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kDeviceErrorAbort,
                                                    .fault_function = 0x3F,
                                                    .fault_at = 1,
                                                    .fault_value = 2});
    CheckRun(run, 0);
    CheckNumber(dostest_device_error_answer, 2, "the answer to INT 24h");
  }
  {
    // The end test reports nothing itself; the run ends as the next read
    // decides, here with the whole listing.
    const Text directory = StartCase("the size cannot be had");
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kDosError, .fault_function = 0x42, .fault_at = 1, .fault_value = 6});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    // The size query's third seek puts the file pointer back. When it
    // fails, the pointer must not stay at the end, where the read of the
    // next block would find nothing: in a file of more than one 8 KiB
    // block, the run still ends with the whole listing and 0.
    const Text directory = StartCase("the seek back after the size fails", ExampleSchedule(), 70);
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kDosError, .fault_function = 0x42, .fault_at = 3, .fault_value = 6});
    CheckRun(run, 0);
  }
  {
    // The same in a file of three blocks, where a put-back that was kept
    // once it had been made would move the pointer back again before the
    // third block's read, which would then read the second block twice.
    // The end still comes at the size, so only the rows show it.
    constexpr unsigned kCopies = 160;  // 1120 records, 21280 bytes
    const Text directory =
        StartCase("the seek back after the size fails, three blocks", ExampleSchedule(), kCopies);
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kDosError, .fault_function = 0x42, .fault_at = 3, .fault_value = 6});
    CheckRun(run, 0);
    CheckExampleListedTimes(kCopies);
  }
}

void FullDiskCases() {
  {
    // The hand-over that filled the 128-byte buffer took half of it.
    const Text directory = StartCase("a full disk at the second hand-over");
    const Outcome& run = RunInDirectory(
        directory, {.fault = Fault::kShortCount, .fault_function = 0x40, .fault_at = 2});
    CheckRun(run, 101);
    CheckReportAfter(run, ExampleListing().substr(0, 128 + 64), 101);
  }
  // The last, partial buffer goes out once the listing is whole, and its
  // hand-over is checked like the others.
  const auto listing_size = static_cast<unsigned>(ExampleListing().size());
  const unsigned last = (listing_size + 127) / 128;
  const unsigned last_size = listing_size - (last - 1) * 128;
  const std::string_view taken = ExampleListing().substr(0, (last - 1) * 128 + last_size / 2);
  {
    const Text directory = StartCase("a full disk at the last hand-over");
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kShortCount,
                                                    .fault_function = 0x40,
                                                    .fault_at = static_cast<std::uint16_t>(last)});
    CheckRun(run, 101);
    CheckOutputAndReport(run, taken, "Runtime error 101 at 0001:0700.\r\n");
  }
  {
    const Text directory = StartCase("a write-protected disk at the last hand-over");
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kDeviceError,
                                                    .fault_function = 0x40,
                                                    .fault_at = static_cast<std::uint16_t>(last),
                                                    .fault_value = 0});
    CheckRun(run, 150);
    CheckOutputAndReport(run, ExampleListing().substr(0, (last - 1) * 128),
                         "Runtime error 150 at 0001:0700.\r\n");
  }
  {
    // A run that already ends on a failure keeps its status: the short
    // record's report follows what the last hand-over took.
    Text schedule;
    schedule.Add(ExampleSchedule()).Add("x");
    const Text directory =
        StartCase("a full disk at the last hand-over of a short file", schedule.View());
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kShortCount,
                                                    .fault_function = 0x40,
                                                    .fault_at = static_cast<std::uint16_t>(last)});
    CheckRun(run, 100);
    CheckOutputAndReport(run, taken, "Runtime error 100 at 0002:0610.\r\n");
  }
  {
    // A character device that takes part of a write gets the rest in a
    // write of its own: here the console, half of the first row's first
    // cell, so the screen shows whether the rest followed, once.
    const Text directory = StartCase("a device that takes half a write");
    SetMode(3);
    const Outcome& run = RunInDirectory(directory, {.output = Output::kCon,
                                                    .fault = Fault::kShortCount,
                                                    .fault_function = 0x40,
                                                    .fault_at = 3});
    CheckRun(run, 0);
    CheckNumber(run.calls[0x40], ExampleDeviceWrites() + 1, "the writes");
    CheckLinesOnScreen(1, ExampleListing());
  }
}

void BreakCases() {
  {
    const Text directory = StartCase("Ctrl-C during the second write");
    const Outcome& run =
        RunInDirectory(directory, {.fault = Fault::kCtrlC, .fault_function = 0x40, .fault_at = 2});
    CheckRun(run, 255);
    // The write goes on when the handler returns, and the operation that
    // filled the buffer ends the listing, with no report.
    const std::string_view output = OutputOf(run);
    Check(output.size() >= 256 && output.size() < ExampleListing().size() &&
              ExampleListing().starts_with(output),
          "the output is not the listing up to an operation after the second hand-over");
  }
  {
    const Text directory = StartCase("Ctrl-C during the first read");
    const Outcome& run =
        RunInDirectory(directory, {.fault = Fault::kCtrlC, .fault_function = 0x3F, .fault_at = 1});
    CheckRun(run, 255);
    CheckOutput(run, ListingHead());
  }
  {
    // A break during the open ends the run there: nothing is written, not
    // even ReadERROR when the open fails.
    const Text directory = StartCase("Ctrl-C during the open");
    const Outcome& run =
        RunInDirectory(directory, {.fault = Fault::kCtrlC, .fault_function = 0x3D, .fault_at = 1});
    CheckRun(run, 255);
    CheckOutput(run, "");
  }
  {
    StartCase("Ctrl-C during the open of a missing file");
    Run missing = {.fault = Fault::kCtrlC, .fault_function = 0x3D, .fault_at = 1};
    missing.environment[0] = "RA=C:\\NOWHERE";
    const Outcome& run = RunProgram(missing);
    CheckRun(run, 255);
    CheckOutput(run, "");
  }
  {
    const Text directory = StartCase("Ctrl-Break before the banner");
    SetMode(3);
    PutKey(0x1579);  // a "y" typed ahead
    const Outcome& run = RunInDirectory(directory, {.break_before_banner = true});
    CheckRun(run, 255);
    CheckOutput(run, "");
    CheckCells(0, 0, kBanner, 0x07);
    CheckCells(1, 0, "^C", 0x07);
    CheckCursor(2, 0);
    Check(!KeyWaiting(), "the keyboard buffer is not empty");
    EmptyKeyboard();
  }
  {
    const Text directory = StartCase("Ctrl-Break during the listing");
    const Outcome& run = RunInDirectory(
        directory, {.fault = Fault::kCtrlBreak, .fault_function = 0x40, .fault_at = 2});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
    EmptyKeyboard();
  }
}

}  // namespace dostest
