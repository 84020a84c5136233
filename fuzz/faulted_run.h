// What a run that meets an injected fault or break must end with and show,
// worked out from the model of the output and the calls the same run made
// without them: the calls before the fault are that run's, so what they
// read and which hand-over each write made is known from it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "memory_platform.h"
#include "model/expected_output.h"

namespace faulted_run {

struct Expected {
  int status = 0;
  std::string output;  // standard output, every byte handed over
};

// The run without the fault: its listing from the model, the kind of
// standard output and the calls it made.
struct CleanRun {
  expected_output::Listing listing;
  memory_platform::OutputKind kind = memory_platform::OutputKind::kFile;
  std::vector<memory_platform::TracedCall> calls;
  std::size_t file_size = 0;
};

// The break and the fault that can be given to one run together: a break
// with a fault that ends the run, where the calls after the fault are
// known. With any other fault, the break is left out.
bool TakesABreakWith(const CleanRun& clean, const memory_platform::InjectedFault& fault);

// The outcome of the run that meets `fault` and `break_at` (either may be
// none) where `clean` met neither. Fails, as the fuzzer reports a broken
// invariant, when the clean run made calls the rules do not foresee.
Expected Expect(const CleanRun& clean, const memory_platform::InjectedFault& fault,
                const memory_platform::InjectedBreak& break_at);

}  // namespace faulted_run
