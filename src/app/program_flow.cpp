// Start-up order and main flow.
#include "app/program_flow.h"

#include "app/banner.h"
#include "app/end_program.h"
#include "app/home_dir.h"
#include "app/io_check.h"
#include "app/program_output.h"
#include "events/list_events.h"
#include "platform/platform.h"

void RunProgram() {
  platform::StartProcess();
  BindOutputToScreen();
  ShowBanner(StoreText(kProgramName), StoreText(kProgramVersion));
  SetHomeDir();
  // From here on everything goes to standard output. Checked before the
  // event file is opened, so that with descriptor 1 closed the event file
  // can never take its place and be written to.
  IoCheck(BindOutputToStandardOutput(), IoSite::kStandardOutputBind);
  ListEvents();
  EndProgram(kExitSuccess);
}
