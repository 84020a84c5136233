// Break requests arrive as signals; their handlers only record them.
#pragma once

namespace platform::posix {

enum class Restart { kNo, kYes };

// Installs `handler` for `signal` and unblocks it, so that the request is
// seen even when the parent blocked it. A signal that was ignored when the
// program started (a background job of a shell) stays ignored.
void TakeOverSignal(int signal, void (*handler)(int), Restart restart);

}  // namespace platform::posix
