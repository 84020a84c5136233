// Buffering of standard output.
#include "output/standard_output_buffer.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace {

// The pending bytes lie from `begin` to `end`, and the next run is put
// behind them. A full block is handed over from where it lies, so a
// hand-over moves no bytes; the room behind the pending bytes takes the
// whole of a run, and they go back to the start only once they begin in
// the last of kBlocksBeforeMove blocks, so that the move is rare.
constexpr std::size_t kBlocksBeforeMove = 8;
struct Buffer {
  char bytes[kBufferSize * kBlocksBeforeMove + kMaxRunLength];
  std::size_t begin;
  std::size_t end;
};
Buffer buffer;

platform::IoCode HandOver(std::size_t end) {
  const std::string_view bytes(buffer.bytes + buffer.begin, end - buffer.begin);
  buffer.begin = end;
  return platform::WriteStandardOutput(bytes);
}

// A failed hand-over drops the rest of the run with what was pending.
WriteOutcome DropRun(platform::IoCode code, std::size_t operation) {
  buffer.begin = 0;
  buffer.end = 0;
  return {code, operation};
}

// On a device every operation hands over what it wrote at its end, in
// blocks of at most kBufferSize bytes, and a break is looked at after each
// operation. Nothing is pending between two runs.
WriteOutcome WriteRunToCharacterDevice(std::span<const std::uint16_t> ends) {
  const std::size_t start = buffer.end;
  std::size_t operation = 0;
  for (; operation < ends.size(); ++operation) {
    const std::size_t end = start + ends[operation];
    while (buffer.begin < end) {
      const std::size_t block_end =
          end - buffer.begin > kBufferSize ? buffer.begin + kBufferSize : end;
      const platform::IoCode code = HandOver(block_end);
      if (code != platform::kIoOk) return DropRun(code, operation);
    }
    if (platform::BreakRequested()) break;
  }
  buffer.begin = 0;
  buffer.end = 0;
  return {platform::kIoOk, operation < ends.size() ? operation : ends.size() - 1};
}

// The operation whose byte `filled` bytes into the run filled a block: the
// first that ends at or after it.
std::size_t OperationThatFilled(std::span<const std::uint16_t> ends, std::size_t filled) {
  std::size_t operation = 0;
  while (ends[operation] < filled) ++operation;
  return operation;
}

// On a file every full block is handed over, by the operation whose byte
// filled it. The run stops there when the hand-over fails, dropping the
// rest, or when a break was requested after it; after a break the
// operation's bytes are all kept, and handed over as they fill blocks.
// What is left stays pending, moved back to the start of the buffer once
// it lies far enough in for the next run not to fit behind it.
WriteOutcome WriteRunToFile(std::span<const std::uint16_t> ends) {
  const std::size_t start = buffer.end;
  std::size_t end = start + ends.back();
  std::size_t last = ends.size() - 1;
  while (end - buffer.begin >= kBufferSize) {
    const std::size_t filled = buffer.begin + kBufferSize;
    const platform::IoCode code = HandOver(filled);
    if (code == platform::kIoOk && !platform::BreakRequested()) continue;
    last = OperationThatFilled(ends, filled - start);
    if (code != platform::kIoOk) return DropRun(code, last);
    end = start + ends[last];
  }
  buffer.end = end;
  if (buffer.begin >= kBufferSize * kBlocksBeforeMove - kBufferSize) {
    const std::size_t pending = buffer.end - buffer.begin;
    std::memmove(buffer.bytes, buffer.bytes + buffer.begin, pending);
    buffer.begin = 0;
    buffer.end = pending;
  }
  return {platform::kIoOk, last};
}

// Every run to a device, and a run that fills a block of a file.
[[gnu::noinline]] WriteOutcome HandOverRun(std::span<const std::uint16_t> ends) {
  if (platform::StandardOutputIsCharacterDevice()) return WriteRunToCharacterDevice(ends);
  return WriteRunToFile(ends);
}

}  // namespace

char* NextRunBytes() { return buffer.bytes + buffer.end; }

WriteOutcome WriteRun(std::span<const std::uint16_t> ends) {
  // Most runs to a file leave the buffer short of a block, and only join
  // what is pending.
  const std::size_t end = buffer.end + ends.back();
  if (end - buffer.begin < kBufferSize && !platform::StandardOutputIsCharacterDevice()) {
    buffer.end = end;
    return {platform::kIoOk, ends.size() - 1};
  }
  return HandOverRun(ends);
}

platform::IoCode WriteOperation(std::size_t length) {
  const auto end = static_cast<std::uint16_t>(length);
  return WriteRun({&end, 1}).code;
}

platform::IoCode HandOverPendingOutput() {
  if (buffer.end == buffer.begin) return platform::kIoOk;
  const std::string_view pending(buffer.bytes + buffer.begin, buffer.end - buffer.begin);
  buffer.begin = 0;
  buffer.end = 0;
  return platform::WriteStandardOutput(pending);
}

void WriteUnbuffered(std::string_view text) {
  for (const char c : text) platform::WriteStandardOutput({&c, 1});
}
