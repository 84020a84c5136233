// Start-up order and main flow.
#include "flow/program_flow.h"

#include "flow/banner.h"
#include "flow/io_sites.h"
#include "flow/list_events.h"
#include "output/end_program.h"
#include "output/io_check.h"
#include "output/program_output.h"
#include "output/standard_output_buffer.h"
#include "platform/platform.h"

void RunProgram() {
  platform::StartProcess();
  BindOutputToScreen();
  ShowBanner(StoreText(kProgramName), StoreText(kProgramVersion));
  // From here on everything goes to standard output. Checked before the
  // event file is opened: with standard output closed the event file
  // could take its handle, and where that handle can write (Windows, DOS)
  // the listing would go into the file. (On POSIX the event file's
  // descriptor reads only and is moved above the standard ones.)
  IoCheck(BindOutputToStandardOutput(), io_site::kStandardOutputBind);
  ListEvents();
  // A complete listing ends with 0 only once its last, partial buffer is
  // out: a file that takes only part of it (a file-size limit, a full
  // disk) would otherwise lose the end of the table unreported. A run that
  // ends on a failure or a break keeps its status whatever this hand-over
  // meets; it happens, unchecked, in EndProgram.
  IoCheck(HandOverPendingOutput(), io_site::kLastHandOver);
  EndProgram(platform::kExitSuccess);
}
