// IoCheck and the fatal I/O report.
#include "output/io_check.h"

#include "output/end_program.h"
#include "output/standard_output_buffer.h"
#include "text/line_end.h"
#include "text/short_text.h"
#include "text/text_functions.h"

namespace {

// `value` as four upper-case hexadecimal digits.
ShortText HexWord(std::uint16_t value) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  ShortText text;
  text.length = 4;
  for (int digit = 3; digit >= 0; --digit) {
    text.chars[digit] = kHexDigits[value & 0xF];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return text;
}

}  // namespace

void EndRunAtCheck(platform::IoCode code, IoLocation location) {
  // A break request wins over a failure: the run ends as the user asked.
  if (platform::BreakRequested()) EndProgram(platform::kExitBreak);

  HandOverPendingOutput();
  ShortText report = StoreText("Runtime error ");
  report = JoinTexts(report, ZeroPad(IntToStr(code), 3));
  report = JoinTexts(report, StoreText(" at "));
  report = JoinTexts(report, HexWord(location.segment));
  report = JoinTexts(report, StoreText(":"));
  report = JoinTexts(report, HexWord(location.offset));
  report = JoinTexts(report, StoreText("."));
  report = JoinTexts(report, StoreText(kLineEnd));
  WriteUnbuffered(TextView(report));
  EndProgram(code);
}
