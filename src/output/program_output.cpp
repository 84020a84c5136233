// The current output and the write operations that go to it.
#include "output/program_output.h"

#include <algorithm>
#include <cstddef>

#include "output/screen_writer.h"
#include "output/standard_output_buffer.h"
#include "text/line_end.h"

namespace {

enum class OutputTarget { kScreen, kStandardOutput };

OutputTarget current_output = OutputTarget::kScreen;

platform::IoCode WriteOperation(std::string_view text, std::string_view line_end) {
  switch (current_output) {
    case OutputTarget::kScreen: {
      // One write to the terminal for the text and its line end.
      char line[kShortTextCapacity + kLineEnd.size()];
      char* end = std::copy(text.begin(), text.end(), line);
      end = std::copy(line_end.begin(), line_end.end(), end);
      WriteToScreen({line, static_cast<std::size_t>(end - line)});
      return platform::kIoOk;
    }
    case OutputTarget::kStandardOutput: return WriteToStandardOutput(text, line_end);
  }
  return platform::kIoOk;
}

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
  return WriteOperation(TextView(text), kLineEnd);
}

WriteOutcome WriteOperations(std::string_view text, std::span<const std::uint8_t> ends) {
  if (current_output == OutputTarget::kStandardOutput) {
    return WriteOperationsToStandardOutput(text, ends);
  }
  std::size_t begin = 0;
  for (std::size_t operation = 0; operation < ends.size(); ++operation) {
    WriteOperation({text.data() + begin, ends[operation] - begin}, {});
    begin = ends[operation];
    if (platform::BreakRequested()) return {platform::kIoOk, operation};
  }
  return {platform::kIoOk, ends.size() - 1};
}
