// The start-up's cases: the memory the program asks for, and the stack
// that memory leaves it.
#include "case_groups.h"

#include <cstdint>
#include <string_view>

#include "dos_harness.h"

namespace dostest {

// The memory DOS gives the program: the start-up check asks for a block
// that holds its image, its data and 6 KiB of stack, in whole KiB, and
// says how many. Given exactly that, it lists as always, with its stack
// inside the block; one paragraph less, it says what it needs, ends with
// 202 and has made no call but the version query, the message and the
// exit, so it has taken over no vector.
void MemoryCases() {
  constexpr std::string_view kNeedsPrefix = "Quorvel needs ";
  constexpr std::string_view kNeedsSuffix = " KB of free memory.\r\n";
  StartCase("20 KiB of memory: the need is said");
  const Outcome& small = RunProgram({.memory_paragraphs = 20 * 64});
  CheckRun(small, 202);
  const std::string_view said = OutputOf(small);
  Check(said.starts_with(kNeedsPrefix) && said.ends_with(kNeedsSuffix) &&
            said.size() == kNeedsPrefix.size() + 2 + kNeedsSuffix.size(),
        "the output is not the line that says the memory needed");
  const unsigned kib = NumberIn(said);
  Check(kib > 20 && kib <= 64, "the memory said is not over 20 KiB and at most 64 KiB");
  Text needs_line;
  needs_line.Add(said);
  const auto needed = static_cast<std::uint16_t>(kib * 64);

  struct Refusal {
    const char* name;
    std::uint16_t paragraphs;
  };
  const Refusal refusals[] = {
      {"one paragraph less than the need", static_cast<std::uint16_t>(needed - 1)},
      {"the need less 1 KiB", static_cast<std::uint16_t>(needed - 64)},
  };
  for (const Refusal& refusal : refusals) {
    StartCase(refusal.name);
    const Outcome& run = RunProgram({.memory_paragraphs = refusal.paragraphs});
    CheckRun(run, 202);
    CheckOutput(run, needs_line.View());
    // The manual's "before anything else": no call of the program's own
    // work, no vector taken over, the line written with 09h, which DOS 1
    // has too. How often the checks make their calls is theirs.
    unsigned other_calls = 0;
    for (unsigned function = 0; function < 256; ++function) {
      if (function != 0x30 && function != 0x09 && function != 0x4C)
        other_calls += run.calls[function];
    }
    CheckNumber(other_calls, 0, "the calls but 30h, 09h and 4Ch");
  }

  // What the run leaves below the end of its block is the deepest its
  // stack went: the program's calls and whatever interrupts came meanwhile.
  unsigned deepest = 0;
  {
    const Text directory = StartCase("exactly the need: the listing, the stack inside the block");
    const Outcome& run = RunInDirectory(directory, {.memory_paragraphs = needed});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
    deepest = run.stack_used;
  }
  {
    const Text directory = StartCase("exactly the need, a failed read: the report");
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kDosError,
                                                    .fault_function = 0x3F,
                                                    .fault_at = 1,
                                                    .fault_value = 5,
                                                    .memory_paragraphs = needed});
    CheckRun(run, 5);
    CheckReportAfter(run, ListingHead(), 5);
    if (run.stack_used > deepest) deepest = run.stack_used;
  }
  // Device errors, whose report is the deepest path: on the first read,
  // and on the second hand-over of the buffer, from inside a row.
  struct DeviceError {
    const char* name;
    std::uint8_t function;
    std::uint16_t at;
    unsigned kept;
  };
  const DeviceError device_errors[] = {
      {"exactly the need, a device error on the first read", 0x3F, 1,
       static_cast<unsigned>(ListingHead().size())},
      {"exactly the need, a device error on the second write", 0x40, 2, 128},
  };
  for (const DeviceError& error : device_errors) {
    const Text directory = StartCase(error.name);
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kDeviceError,
                                                    .fault_function = error.function,
                                                    .fault_at = error.at,
                                                    .fault_value = 2,
                                                    .memory_paragraphs = needed});
    CheckRun(run, 152);
    CheckReportAfter(run, ExampleListing().substr(0, error.kept), 152);
    if (run.stack_used > deepest) deepest = run.stack_used;
  }
  // The reserve is 6 KiB: at least 2 KiB of it must be left for interrupts.
  Check(deepest > 0 && deepest <= 4096, "the deepest stack took more than 4 KiB");
  Text line;
  line.Add("memory: the program needs ").AddNumber(kib).Add(" KiB; its deepest stack took ");
  line.AddNumber(deepest).Add(" bytes of its 6 KiB");
  Report(line.View());
}

}  // namespace dostest
