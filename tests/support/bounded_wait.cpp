// Deadlines and the polling interval of the bounded waits.
#include "support/bounded_wait.h"

#include <time.h>

#include <algorithm>
#include <climits>

namespace quorvel_test {

bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // The clock is read before trying, so a condition that became true just
    // at the deadline still counts.
    const bool expired = Clock::now() >= deadline;
    if (predicate()) return true;
    if (expired) return false;
    SleepBriefly();
  }
}

int PollTimeoutUntil(Clock::time_point deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

void SleepBriefly() {
  const struct timespec interval = {0, 1000000};
  nanosleep(&interval, nullptr);
}

}  // namespace quorvel_test
