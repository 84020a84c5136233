// The console screen writer, which shows the banner on the user's terminal
// and owns the screen break key (Ctrl-Break).
#pragma once

#include <string_view>

void StartScreenWriter();

// Puts `text` on the screen. When a screen break was recorded, the run ends
// here: pending keyboard input is discarded, "^C" and a line end are shown
// and the exit status is kExitBreak.
void WriteToScreen(std::string_view text);
