// What the console's control handlers share. Windows runs each on a thread
// of its own making, beside the program's, and the process ends only once
// such a thread has gone: ended in the middle of a call of that thread's
// (32-bit Wine faults in one it makes to its server), the end is not the
// program's.
#pragma once

namespace platform::windows {

// Called on the handler's thread by a handler that takes its event, before
// the program's thread can see it, so that the program's end waits for it.
void KeepHandlerThread();

}  // namespace platform::windows
