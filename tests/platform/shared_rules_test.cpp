// The rules every platform shares, over scripted primitives: what a file
// and a character device make of short writes, retrying interrupted calls
// until a break, the names that are never opened, and records read across
// short reads and block refills.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/platform.h"

namespace {

using platform::IoCode;
using platform::os::CallResult;

constexpr IoCode kInterruptedCode = 4;
constexpr IoCode kDeviceError = 162;

// What the primitives answer next, and what they were asked.
struct Script {
  std::deque<CallResult> writes;
  std::vector<std::string> written;  // the bytes each write was handed
  std::deque<std::size_t> read_sizes;
  std::string file;  // the file's bytes
  std::size_t read_at = 0;
  int reads = 0;
  int size_queries = 0;
  std::uint64_t size = 0;
  std::vector<std::string> opened;
  bool break_after_first_call = false;
  bool break_requested = false;
  bool character_device = false;
};
Script script;

CallResult Interrupted() { return {.code = kInterruptedCode, .interrupted = true}; }

class SharedRulesTest : public testing::Test {
 protected:
  void SetUp() override { script = Script{}; }

  static void Bind(bool character_device) {
    script.character_device = character_device;
    ASSERT_EQ(platform::BindStandardOutput(), platform::kIoOk);
    ASSERT_EQ(platform::StandardOutputIsCharacterDevice(), character_device);
  }
};

TEST_F(SharedRulesTest, AFileTakesEverythingAtOnceOrTheWriteIsShort) {
  struct Case {
    const char* what;
    std::vector<CallResult> answers;
    IoCode code;
    std::size_t calls;
  };
  const Case cases[] = {
      {"all taken", {{.count = 10}}, platform::kIoOk, 1},
      {"part taken", {{.count = 9}}, platform::kIoShortWrite, 1},
      {"nothing taken", {{.count = 0}}, platform::kIoShortWrite, 1},
      {"a device error", {{.code = kDeviceError}}, kDeviceError, 1},
      {"interrupted twice", {Interrupted(), Interrupted(), {.count = 10}}, platform::kIoOk, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script = Script{};
    Bind(false);
    script.writes.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(platform::WriteStandardOutput("0123456789"), c.code);
    EXPECT_EQ(script.written.size(), c.calls);
  }
}

TEST_F(SharedRulesTest, ACharacterDeviceGetsTheRestOfAPartialWrite) {
  Bind(true);
  script.writes = {{.count = 3}, Interrupted(), {.count = 3}, {.count = 4}};
  EXPECT_EQ(platform::WriteStandardOutput("0123456789"), platform::kIoOk);
  EXPECT_EQ(script.written, (std::vector<std::string>{"0123456789", "3456789", "3456789", "6789"}));

  // A device that takes nothing ends the hand-over without a failure.
  script.written.clear();
  script.writes = {{.count = 2}, {.count = 0}};
  EXPECT_EQ(platform::WriteStandardOutput("0123456789"), platform::kIoOk);
  EXPECT_EQ(script.written.size(), 2U);
}

TEST_F(SharedRulesTest, AnInterruptedCallIsMadeAgainOnlyUntilABreak) {
  Bind(false);
  script.break_after_first_call = true;
  script.writes = {Interrupted(), {.count = 10}};
  // The interruption's code comes back, and the check after it sees the
  // break and ends the run.
  EXPECT_EQ(platform::WriteStandardOutput("0123456789"), kInterruptedCode);
  EXPECT_EQ(script.written.size(), 1U);
}

TEST_F(SharedRulesTest, NamesThatAreNeverOpened) {
  struct Case {
    const char* what;
    std::string name;
  };
  const Case cases[] = {
      {"empty", ""},
      {"256 characters", std::string(256, 'a')},
      {"a zero byte inside", std::string("dir\0\\events.ra", 14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FileHandle file;
    EXPECT_EQ(platform::OpenExistingFile(c.name, &file), platform::kIoFileNotFound);
  }
  EXPECT_TRUE(script.opened.empty());

  platform::FileHandle file;
  const std::string longest(255, 'a');
  EXPECT_EQ(platform::OpenExistingFile(longest, &file), platform::kIoOk);
  EXPECT_EQ(script.opened, std::vector<std::string>{longest});
}

TEST_F(SharedRulesTest, RecordsComeWholeAcrossShortReadsAndRefills) {
  // Three records of 19 bytes and four bytes of a fourth, in reads of 1 to
  // 8 bytes into a block of 8.
  for (int i = 0; i < 61; ++i) script.file += static_cast<char>('A' + i % 26);
  script.size = script.file.size();
  script.read_sizes = {1, 8, 5, 7, 2, 8, 8, 3, 6, 8, 8};
  platform::FileHandle file;
  ASSERT_EQ(platform::OpenExistingFile("events.ra", &file), platform::kIoOk);
  for (int record = 0; record < 3; ++record) {
    SCOPED_TRACE(record);
    char bytes[19];
    ASSERT_EQ(platform::ReadRecord(&file, bytes, sizeof bytes), platform::kIoOk);
    EXPECT_EQ(std::string(bytes, sizeof bytes),
              script.file.substr(static_cast<std::size_t>(record) * 19, 19));
    EXPECT_FALSE(platform::AtEndOfFile(&file));
  }
  char bytes[19];
  EXPECT_EQ(platform::ReadRecord(&file, bytes, sizeof bytes), platform::kIoShortRead);
  EXPECT_EQ(platform::DeliveredBytes(file), 61U);
  EXPECT_TRUE(platform::AtEndOfFile(&file));
  // The size is asked for only once the position has reached the size known.
  EXPECT_EQ(script.size_queries, 2);
}

TEST_F(SharedRulesTest, AFileWithNoSizeNeverEndsByItsSize) {
  script.file = std::string(38, 'x');
  script.size = platform::os::kNoSize;
  platform::FileHandle file;
  ASSERT_EQ(platform::OpenExistingFile("pipe", &file), platform::kIoOk);
  char bytes[19];
  for (int record = 0; record < 2; ++record) {
    ASSERT_EQ(platform::ReadRecord(&file, bytes, sizeof bytes), platform::kIoOk);
    EXPECT_FALSE(platform::AtEndOfFile(&file));
  }
  // Only the read that gets nothing tells the end.
  EXPECT_EQ(platform::ReadRecord(&file, bytes, sizeof bytes), platform::kIoShortRead);
  EXPECT_EQ(script.size_queries, 1);
}

void CountCall() {
  if (script.break_after_first_call) script.break_requested = true;
}

}  // namespace

// The scripted primitives, and the process calls the shared rules use.
namespace platform {

bool BreakRequested() { return script.break_requested; }

namespace os {

std::span<char> ReadAheadBlock() {
  static std::array<char, 8> block{};
  return block;
}

CallResult OpenToRead(const char* path, NativeFile* file) {
  script.opened.emplace_back(path);
  script.read_at = 0;
  *file = 3;
  return {};
}

CallResult ReadSome(NativeFile /*file*/, char* bytes, std::size_t capacity) {
  ++script.reads;
  std::size_t wanted = capacity;
  if (!script.read_sizes.empty()) {
    wanted = std::min(wanted, script.read_sizes.front());
    script.read_sizes.pop_front();
  }
  const std::size_t got = std::min(wanted, script.file.size() - script.read_at);
  std::copy_n(script.file.data() + script.read_at, got, bytes);
  script.read_at += got;
  return {.count = got};
}

CallResult QuerySize(NativeFile /*file*/, std::uint64_t* size) {
  ++script.size_queries;
  *size = script.size;
  return {};
}

IoCode Close(NativeFile /*file*/) { return kIoOk; }

CallResult QueryStandardOutput(bool* is_character_device) {
  *is_character_device = script.character_device;
  return {};
}

CallResult WriteSome(const char* bytes, std::size_t size, bool to_character_device) {
  EXPECT_EQ(to_character_device, script.character_device);
  script.written.emplace_back(bytes, size);
  CountCall();
  if (script.writes.empty()) return {.count = size};
  const CallResult answer = script.writes.front();
  script.writes.pop_front();
  return answer;
}

}  // namespace os

}  // namespace platform
