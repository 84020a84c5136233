// The injector's settings, and its trace parsed.
#include "support/injected_faults.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/programs_under_test.h"

namespace quorvel_test {

ChildOptions Injected(ChildOptions options, const std::vector<std::string>& settings) {
  options.environment.insert(options.environment.end(), settings.begin(), settings.end());
  options.environment.push_back("LD_PRELOAD=" + Programs().fault_injector);
  // The sanitizers' run-time would rather be loaded first.
  options.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return options;
}

std::string FaultSetting(fault_injection::Call call, long nth, std::string_view what) {
  std::string setting = std::string(fault_injection::kFaultVariable) + "=";
  setting += fault_injection::kCallNames[call];
  setting += fault_injection::kFaultFieldSeparator;
  setting += std::to_string(nth);
  setting += fault_injection::kFaultFieldSeparator;
  setting += what;
  return setting;
}

std::string FaultSetting(fault_injection::Call call, long nth, int error) {
  return FaultSetting(call, nth, std::to_string(error));
}

std::string SwapSetting(long nth, const std::string& from, const std::string& to) {
  const char separator = fault_injection::kFaultFieldSeparator;
  return std::string(fault_injection::kSwapVariable) + "=" + std::to_string(nth) + separator +
         from + separator + to;
}

std::string TraceSetting(const std::string& path) {
  return std::string(fault_injection::kTraceVariable) + "=" + path;
}

std::vector<TracedCall> ParseTrace(const std::string& text) {
  std::vector<TracedCall> calls;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name;
    TracedCall call;
    if (!(fields >> name >> call.fd >> call.size >> call.result >> call.path)) {
      ADD_FAILURE() << "unreadable trace line: " << line;
      continue;
    }
    for (int c = 0; c < fault_injection::kCallCount; ++c) {
      if (name == fault_injection::kCallNames[c]) call.call = static_cast<fault_injection::Call>(c);
    }
    if (call.call == fault_injection::kCallCount) {
      ADD_FAILURE() << "a call the injector does not know in the trace: " << line;
      continue;
    }
    calls.push_back(call);
  }
  return calls;
}

}  // namespace quorvel_test
