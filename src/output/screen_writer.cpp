// The console screen writer.
#include "output/screen_writer.h"

#include "output/end_program.h"
#include "platform/platform.h"

void StartScreenWriter() { platform::OpenScreen(); }

void WriteToScreen(std::string_view text) {
  platform::WriteScreen(text);
  if (!platform::TakeScreenBreak()) return;
  platform::DiscardKeyboardInput();
  platform::WriteScreen("^C\r\n");
  EndProgram(kExitBreak);
}
