// The platform interface served from memory, for the fuzzer. It stands in
// for src/platform/posix/ and is linked instead of it.
#include "memory_platform.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "events/event_record.h"
#include "events/event_table.h"
#include "platform/platform.h"
#include "text/short_text.h"

namespace {

using memory_platform::Fail;
using memory_platform::OutputKind;
using memory_platform::RunRecord;
using memory_platform::RunSetup;

// ExitProcess leaves the program with a longjmp back into RunUntilExit.
// That skips the destructors of everything on the program's frames, which
// is only sound while none of them has one: the program holds its texts,
// rows, records and file handle by value and allocates nothing, and these
// are the types it keeps on its frames.
static_assert(std::is_trivially_destructible_v<ShortText>);
static_assert(std::is_trivially_destructible_v<EventRow>);
static_assert(std::is_trivially_destructible_v<EventRecord>);
static_assert(std::is_trivially_destructible_v<platform::FileHandle>);

// The handle's native value while the event file is open.
constexpr std::intptr_t kOpenFile = 3;

std::jmp_buf exit_point;
RunSetup setup;
RunRecord* record = nullptr;
bool started = false;
bool output_bound = false;
bool file_open = false;

RunRecord& Recording(const char* call) {
  if (record != nullptr) return *record;
  (void)std::fprintf(stderr, "quorvel_fuzz: platform::%s called outside a run\n", call);
  std::abort();
}

void RequireStarted(const char* call) {
  Recording(call);
  if (started) return;
  (void)std::fprintf(stderr, "quorvel_fuzz: platform::%s called before StartProcess\n", call);
  std::abort();
}

void RequireOpen(const platform::FileHandle* file, const char* call) {
  RequireStarted(call);
  if (file_open && file->native == kOpenFile) return;
  (void)std::fprintf(stderr,
                     "quorvel_fuzz: platform::%s on a handle that is not open (native %lld)\n",
                     call, static_cast<long long>(file->native));
  std::abort();
}

}  // namespace

namespace memory_platform {

void RunUntilExit(const RunSetup& run_setup, void (*program)(), RunRecord* run_record) {
  setup = run_setup;
  record = run_record;
  *record = RunRecord{};
  started = false;
  output_bound = false;
  file_open = false;
  // Nothing here changes after setjmp, so nothing needs to be volatile.
  // The program is built without exceptions; the jump is how it ends here.
  if (setjmp(exit_point) == 0) {  // NOLINT(cert-err52-cpp)
    program();
    Fail("the program returned instead of ending through ExitProcess");
  }
}

void StopRecording() { record = nullptr; }

void Fail(std::string_view message) {
  (void)std::fprintf(stderr, "quorvel_fuzz: %.*s\n", static_cast<int>(message.size()),
                     message.data());
  std::abort();
}

}  // namespace memory_platform

namespace platform {

void StartProcess() {
  Recording("StartProcess");
  if (started) Fail("StartProcess called twice");
  started = true;
}

bool BreakRequested() { return false; }

void ExitProcess(int status) {
  RunRecord& run = Recording("ExitProcess");
  if (run.exit_status != -1) Fail("ExitProcess called twice");
  run.exit_status = status & 0xFF;
  std::longjmp(exit_point, 1);  // NOLINT(cert-err52-cpp): see RunUntilExit
}

std::string_view LookUpEnvironment(std::string_view name) {
  RequireStarted("LookUpEnvironment");
  return name == "RA" ? setup.home_dir : std::string_view();
}

void OpenScreen() { RequireStarted("OpenScreen"); }

void WriteScreen(std::string_view text) { Recording("WriteScreen").screen.append(text); }

bool TakeScreenBreak() { return false; }

void DiscardKeyboardInput() {}

IoCode BindStandardOutput(bool* is_character_device) {
  RequireStarted("BindStandardOutput");
  *is_character_device = setup.output == OutputKind::kCharacterDevice;
  output_bound = true;
  return kIoOk;
}

IoCode WriteStandardOutput(std::string_view bytes) {
  RunRecord& run = Recording("WriteStandardOutput");
  if (!output_bound) Fail("standard output written before it was bound");
  if (bytes.empty()) Fail("an empty hand-over to standard output");
  if (run.exit_status != -1) {
    run.bytes_after_exit += bytes.size();
    return kIoOk;
  }
  run.standard_output.append(bytes);
  run.hand_overs.push_back(bytes.size());
  return kIoOk;
}

IoCode OpenExistingFile(std::string_view name, FileHandle* file) {
  RequireStarted("OpenExistingFile");
  record->open_names.emplace_back(name);
  if (file_open) Fail("the event file opened while it was open");
  // Error 2, "file not found", for any other name.
  if (name != setup.file_name) return 2;
  *file = FileHandle{};
  file->native = kOpenFile;
  file_open = true;
  return kIoOk;
}

IoCode ReadFile(FileHandle* file, void* buffer, std::size_t size) {
  RequireOpen(file, "ReadFile");
  const std::size_t length = setup.event_file.size();
  const std::size_t position =
      static_cast<std::size_t>(std::min<std::uint64_t>(file->position, length));
  const std::size_t got = std::min(size, length - position);
  // Like a real read, the bytes there were are delivered even when the
  // record is short.
  if (got != 0) std::memcpy(buffer, setup.event_file.data() + position, got);
  file->position += got;
  return got == size ? kIoOk : kIoShortRead;
}

bool AtEndOfFile(FileHandle* file) {
  RequireOpen(file, "AtEndOfFile");
  file->known_size = setup.event_file.size();
  return file->position >= file->known_size;
}

IoCode CloseFile(FileHandle* file) {
  RequireOpen(file, "CloseFile");
  file->native = -1;
  file_open = false;
  ++record->closes;
  return kIoOk;
}

}  // namespace platform
