// Ending the run.
#include "app/end_program.h"

#include "app/standard_output_buffer.h"
#include "platform/platform.h"

// Pending output goes out first, while the process can still write.
void EndProgram(int exit_status) {
  HandOverPendingOutput();
  platform::ExitProcess(exit_status);
}
