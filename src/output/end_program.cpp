// Ending the run.
#include "output/end_program.h"

#include "output/standard_output_buffer.h"
#include "platform/platform.h"

void EndProgram(int exit_status) {
  HandOverPendingOutput();
  platform::EndProcess(exit_status);
}
