// The current output and the write operations that go to it.
#include "output/program_output.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "output/screen_writer.h"
#include "output/standard_output_buffer.h"
#include "text/line_end.h"

namespace {

enum class OutputTarget { kScreen, kStandardOutput };

OutputTarget current_output = OutputTarget::kScreen;

}  // namespace

void BindOutputToScreen() {
  StartScreenWriter();
  current_output = OutputTarget::kScreen;
}

platform::IoCode BindOutputToStandardOutput() {
  const platform::IoCode code = platform::BindStandardOutput();
  if (code != platform::kIoOk) return code;
  current_output = OutputTarget::kStandardOutput;
  return platform::kIoOk;
}

platform::IoCode WriteLine(const ShortText& text) {
  // The text and its line end, one write to the terminal or a run of one
  // operation on standard output.
  char line_on_screen[kMaxRunLength];
  char* const line = current_output == OutputTarget::kScreen ? line_on_screen : NextRunBytes();
  char* end = std::copy_n(text.chars, text.length, line);
  end = std::copy(kLineEnd.begin(), kLineEnd.end(), end);
  const auto length = static_cast<std::uint16_t>(end - line);
  if (current_output == OutputTarget::kScreen) {
    WriteToScreen({line, length});
    return platform::kIoOk;
  }
  return WriteOperation(length);
}
