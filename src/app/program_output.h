// Program output: where the program's text goes at each moment. It starts
// on the console screen and is rebound once, to standard output, before the
// listing. Each call of WriteText or WriteLine is one write operation.
#pragma once

#include "platform/platform.h"
#include "text/short_text.h"

void BindOutputToScreen();
platform::IoCode BindOutputToStandardOutput();

// Writes `text` to the current output as one write operation.
platform::IoCode WriteText(const ShortText& text);
// Writes `text` and the line end, CR LF, as one write operation.
platform::IoCode WriteLine(const ShortText& text);
