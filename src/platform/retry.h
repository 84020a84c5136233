// Making a call again when a signal cut it short.
#pragma once

#include "platform/os.h"
#include "platform/platform.h"

namespace platform {

// Makes `call` until it comes back uninterrupted, or a break is requested:
// a signal that is not a break changes nothing the program does, while a
// break ends the run at the check that follows the call.
template <typename Call>
os::CallResult RetryAfterSignal(Call call) {
  for (;;) {
    const os::CallResult result = call();
    if (!result.interrupted || BreakRequested()) return result;
  }
}

}  // namespace platform
