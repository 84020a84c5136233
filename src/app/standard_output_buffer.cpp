// Buffering of standard output.
#include "app/standard_output_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kBufferSize = 128;

struct StandardOutputBuffer {
  char bytes[kBufferSize];
  std::size_t used;
  bool is_character_device;
};

StandardOutputBuffer buffer = {};

platform::IoCode HandOver() {
  const std::string_view pending(buffer.bytes, buffer.used);
  buffer.used = 0;
  return platform::WriteStandardOutput(pending);
}

platform::IoCode Append(std::string_view text) {
  while (!text.empty()) {
    const std::size_t taken = std::min(text.size(), kBufferSize - buffer.used);
    std::memcpy(buffer.bytes + buffer.used, text.data(), taken);
    buffer.used += taken;
    text.remove_prefix(taken);
    if (buffer.used < kBufferSize) continue;
    const platform::IoCode code = HandOver();
    if (code != platform::kIoOk) return code;
  }
  return platform::kIoOk;
}

}  // namespace

void SetStandardOutputKind(bool is_character_device) {
  buffer.is_character_device = is_character_device;
}

platform::IoCode WriteToStandardOutput(std::string_view text, std::string_view line_end) {
  platform::IoCode code = Append(text);
  if (code == platform::kIoOk) code = Append(line_end);
  if (code == platform::kIoOk && buffer.is_character_device && buffer.used != 0) {
    code = HandOver();
  }
  return code;
}

void HandOverPendingOutput() {
  if (buffer.used != 0) HandOver();
}

void WriteUnbuffered(std::string_view text) {
  for (const char c : text) platform::WriteStandardOutput({&c, 1});
}
