// The current output and the write operations that go to it.
#include "app/program_output.h"

#include <cstring>

#include "app/screen_writer.h"
#include "app/standard_output_buffer.h"

namespace {

// Sends each text to the screen or to standard output, whichever was bound last. The two bind
// functions set current_output; WriteText and WriteLine both go through WriteOperation, which
// picks the path from it.
enum class OutputTarget { kScreen, kStandardOutput };

OutputTarget current_output = OutputTarget::kScreen;

constexpr std::string_view kLineEnd = "\r\n";

platform::IoCode WriteOperation(const ShortText& text, std::string_view line_end) {
  switch (current_output) {
    case OutputTarget::kScreen: {
      // One write to the terminal for the text and its line end.
      char line[kShortTextCapacity + kLineEnd.size()];
      // The array holds kShortTextCapacity characters plus CR LF: a 5-character text makes 7 bytes
      // from WriteLine, 5 from WriteText.
      std::memcpy(line, text.chars, text.length);
      std::memcpy(line + text.length, line_end.data(), line_end.size());
      WriteToScreen({line, text.length + line_end.size()});
      // A caller gets kIoOk for every screen write, whatever became of it.
      return platform::kIoOk;
    }
    case OutputTarget::kStandardOutput:
      return WriteToStandardOutput(TextView(text), line_end);
  }
  return platform::kIoOk;
}

}  // namespace

void BindOutputToScreen() {
  StartScreenWriter();
  current_output = OutputTarget::kScreen;
}

platform::IoCode BindOutputToStandardOutput() {
  bool is_character_device = false;
  const platform::IoCode code = platform::BindStandardOutput(&is_character_device);
  // On failure the target stays unchanged, so later writes still go where they went before.
  if (code != platform::kIoOk) return code;
  SetStandardOutputKind(is_character_device);
  current_output = OutputTarget::kStandardOutput;
  return platform::kIoOk;
}

platform::IoCode WriteText(const ShortText& text) { return WriteOperation(text, {}); }

platform::IoCode WriteLine(const ShortText& text) { return WriteOperation(text, kLineEnd); }
