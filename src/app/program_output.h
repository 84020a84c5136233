// Program output: where the program's text goes at each moment. It starts
// on the console screen and is rebound once, to standard output, before the
// listing. Each call of WriteText or WriteLine is one write operation.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "app/standard_output_buffer.h"
#include "platform/platform.h"
#include "text/short_text.h"

// Every line the program writes ends in CR LF.
inline constexpr std::string_view kLineEnd = "\r\n";

void BindOutputToScreen();
platform::IoCode BindOutputToStandardOutput();

// Writes `text` to the current output as one write operation.
platform::IoCode WriteText(const ShortText& text);
// Writes `text` and the line end, CR LF, as one write operation.
platform::IoCode WriteLine(const ShortText& text);

// Writes a line as several write operations, one after another: `line`
// holds their texts, the line end included, and operation i ends at
// `ends[i]`. Stops after the first operation that failed or after which a
// break was requested, and tells which one that was.
WriteOutcome WriteLineInParts(std::string_view line, std::span<const std::uint8_t> ends);
