// Buffering of standard output.
#include "output/standard_output_buffer.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

// The pending bytes lie from `begin` to `end`, and the next run is put
// behind them. A full block is handed over from where it lies, so a
// hand-over moves no bytes; the room behind the pending bytes takes the
// whole of a run, and they go back to the start only once they are past
// kBlocksBeforeMove blocks, so that the move is rare.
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
WriteOutcome WriteRunToCharacterDevice(std::size_t operations, RunEnds ends) {
  std::uint16_t end_of[kMaxRunOperations];
  ends.make(ends.run, end_of);
  const std::size_t start = buffer.end;
  std::size_t operation = 0;
  for (; operation < operations; ++operation) {
    const std::size_t end = start + end_of[operation];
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
  return {platform::kIoOk, operation < operations ? operation : operations - 1};
}

// On a file, a run that fills the buffer: every full block is handed over,
// by the operation whose byte filled it, the first that ends at or after
// the block's end. The run stops there when the hand-over fails, dropping
// the rest, or when a break was requested after it; after a break the
// operation's bytes are all kept, and handed over as they fill blocks.
// What is left stays pending, moved back to the start of the buffer once
// it lies far enough in for the next run not to fit behind it.
WriteOutcome WriteRunThatFillsTheBuffer(std::size_t length, std::size_t operations, RunEnds ends) {
  const std::size_t start = buffer.end;
  std::size_t end = start + length;
  std::size_t last = operations - 1;
  std::uint16_t end_of[kMaxRunOperations];
  bool ends_made = false;
  while (end - buffer.begin >= kBufferSize) {
    const std::size_t filled = buffer.begin + kBufferSize;
    const platform::IoCode code = HandOver(filled);
    if (code == platform::kIoOk && !platform::BreakRequested()) [[likely]]
      continue;
    if (!ends_made) ends.make(ends.run, end_of);
    ends_made = true;
    last = 0;
    while (start + end_of[last] < filled) ++last;
    if (code != platform::kIoOk) return DropRun(code, last);
    end = start + end_of[last];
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

// The slow path of WriteRun: every run to a device, and a run that fills
// the buffer of a file. Out of line, so that the fast path stays small.
[[gnu::noinline]] WriteOutcome HandOverRun(std::size_t length, std::size_t operations,
                                           RunEnds ends) {
  if (platform::StandardOutputIsCharacterDevice())
    return WriteRunToCharacterDevice(operations, ends);
  return WriteRunThatFillsTheBuffer(length, operations, ends);
}

void EndsOfOneOperation(const void* length, std::uint16_t* ends) {
  ends[0] = *static_cast<const std::uint16_t*>(length);
}

}  // namespace

char* NextRunBytes() { return buffer.bytes + buffer.end; }

WriteOutcome WriteRun(std::size_t length, std::size_t operations, RunEnds ends) {
  // The fast path: most runs to a file leave the buffer short of full, and
  // only join what is pending.
  const std::size_t end = buffer.end + length;
  if (end - buffer.begin < kBufferSize && !platform::StandardOutputIsCharacterDevice()) [[likely]] {
    buffer.end = end;
    return {platform::kIoOk, operations - 1};
  }
  return HandOverRun(length, operations, ends);
}

platform::IoCode WriteOperation(std::size_t length) {
  const auto end = static_cast<std::uint16_t>(length);
  return WriteRun(length, 1, {EndsOfOneOperation, &end}).code;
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
