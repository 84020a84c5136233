// Program output: where the program's text goes at each moment. It starts
// on the console screen and is rebound once, to standard output, before the
// listing. Each call of WriteLine is one write operation; WriteOperations
// makes several, one after another.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "output/standard_output_buffer.h"
#include "platform/platform.h"
#include "text/short_text.h"

void BindOutputToScreen();
platform::IoCode BindOutputToStandardOutput();

// Writes `text` and the line end, CR LF, as one write operation.
platform::IoCode WriteLine(const ShortText& text);

// Writes `text` as several write operations, one after another, to the
// current output: operation i ends at `ends[i]`. Stops after the first
// operation that failed or after which a break was requested, and tells
// which one that was.
WriteOutcome WriteOperations(std::string_view text, std::span<const std::uint8_t> ends);
