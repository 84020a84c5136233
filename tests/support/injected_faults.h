// Running the built program with the fault injector preloaded: the
// settings that choose a fault or ask for a trace, and the trace read back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/fault_injection_protocol.h"

namespace quorvel_test {

// `options` with the injector preloaded and `settings` added to the
// environment.
ChildOptions Injected(ChildOptions options, const std::vector<std::string>& settings);

// The setting that acts on the `nth` call (counting from 1) of `call`:
// `what` is fault_injection::kHalfCount, kOneByte or kBreakAfter, or the
// error number the call fails with.
std::string FaultSetting(fault_injection::Call call, long nth, std::string_view what);
std::string FaultSetting(fault_injection::Call call, long nth, int error);
// The setting that exchanges the names `from` and `to` just before the
// `nth` call (counting from 1) of all the calls counted.
std::string SwapSetting(long nth, const std::string& from, const std::string& to);
// The setting that asks for the trace of every call at `path`.
std::string TraceSetting(const std::string& path);

// One line of the trace.
struct TracedCall {
  fault_injection::Call call = fault_injection::kCallCount;
  int fd = -1;
  long long size = 0;
  long long result = 0;
  std::string path;
};
// The trace's lines; a line that cannot be read adds a test failure.
std::vector<TracedCall> ParseTrace(const std::string& text);

}  // namespace quorvel_test
