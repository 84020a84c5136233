// Waiting for a condition with a deadline: every wait of the process tests
// is bounded, so a fault in the program fails a test instead of hanging it.
#pragma once

#include <chrono>
#include <functional>

namespace quorvel_test {

using Clock = std::chrono::steady_clock;

// Polls `predicate` until it is true; false on timeout. The predicate is
// tried once more at the deadline.
bool WaitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// poll's timeout for what is left until `deadline`, rounded up so that a
// nearly expired deadline still gets one last short wait rather than none.
int PollTimeoutUntil(Clock::time_point deadline);

// The polling interval of the bounded waits that have nothing to poll on.
void SleepBriefly();

}  // namespace quorvel_test
