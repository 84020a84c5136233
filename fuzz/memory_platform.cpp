// The platform served from memory, for the fuzzer: the primitives and the
// process and screen calls stand in for src/platform/posix/, under the
// platform's own shared rules.
#include "memory_platform.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "events/event_record.h"
#include "events/event_table.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "text/short_text.h"

namespace {

using memory_platform::Call;
using memory_platform::Fail;
using memory_platform::Failure;
using memory_platform::OutputKind;
using memory_platform::RunRecord;
using memory_platform::RunSetup;

// EndProcess leaves the program with a longjmp back into RunUntilExit.
// That skips the destructors of everything on the program's frames, which
// is only sound while none of them has one: the program holds its texts,
// cell ends, records and file handle by value and allocates nothing, and these
// are the types it keeps on its frames.
static_assert(std::is_trivially_destructible_v<ShortText>);
static_assert(std::is_trivially_destructible_v<RowOperationEnds>);
static_assert(std::is_trivially_destructible_v<EventRecord>);
static_assert(std::is_trivially_destructible_v<platform::FileHandle>);

// The handle's native value while the event file is open.
constexpr platform::NativeFile kOpenFile = 3;

// A small block, so that records straddle its refills often.
char read_ahead_block[64];
std::size_t read_position = 0;  // the bytes of the file read so far
std::size_t reads = 0;          // reads since the open

std::jmp_buf exit_point;
RunSetup setup;
RunRecord* record = nullptr;
bool started = false;
bool output_bound = false;
bool binding_failed = false;  // standard output is there, but could not be asked about
bool file_open = false;
bool break_requested = false;
std::size_t calls_seen[static_cast<std::size_t>(Call::kNone)] = {};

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

void RequireOpen(platform::NativeFile file, const char* call) {
  RequireStarted(call);
  if (file_open && file == kOpenFile) return;
  (void)std::fprintf(stderr,
                     "quorvel_fuzz: platform::%s on a handle that is not open (native %lld)\n",
                     call, static_cast<long long>(file));
  std::abort();
}

// What this call of `call` meets, once it has been counted and traced.
struct Injection {
  bool fails = false;      // the fault applies to it
  bool cut_short = false;  // the break comes and cuts it short
};

Injection Inject(Call call, std::size_t size = 0) {
  RunRecord& run = *record;
  const std::size_t nth = ++calls_seen[static_cast<std::size_t>(call)];
  if (run.exit_status == -1) run.calls.push_back({call, read_position, size});
  Injection injection;
  injection.fails = setup.fault.call == call && setup.fault.nth == nth;
  if (setup.break_at.call == call && setup.break_at.nth == nth) {
    // The break is recorded by its handler, which runs during the call.
    break_requested = true;
    injection.cut_short = setup.break_at.cuts_short;
  }
  return injection;
}

platform::os::CallResult Interrupted() {
  return {.code = memory_platform::kInterruptedCode, .interrupted = true};
}

// The injected fault's answer, for a call other than a short write.
platform::os::CallResult Failed() {
  if (setup.fault.failure == Failure::kInterrupted) return Interrupted();
  return {.code = setup.fault.code};
}

}  // namespace

namespace memory_platform {

void RunUntilExit(const RunSetup& run_setup, void (*program)(), RunRecord* run_record) {
  setup = run_setup;
  record = run_record;
  *record = RunRecord{};
  started = false;
  output_bound = false;
  binding_failed = false;
  file_open = false;
  break_requested = false;
  for (std::size_t& seen : calls_seen) seen = 0;
  // Nothing here changes after setjmp, so nothing needs to be volatile.
  // The program is built without exceptions; the jump is how it ends here.
  if (setjmp(exit_point) == 0) {  // NOLINT(cert-err52-cpp)
    program();
    Fail("the program returned instead of ending through EndProcess");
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

bool BreakRequested() { return break_requested; }

void EndProcess(int status) {
  RunRecord& run = Recording("EndProcess");
  if (run.exit_status != -1) Fail("EndProcess called twice");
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

}  // namespace platform

// The primitives under the shared rules, which are the program's own code
// here: the fuzzer runs them as every system does.
namespace platform::os {

std::span<char> ReadAheadBlock() { return read_ahead_block; }

CallResult QueryStandardOutput(bool* is_character_device) {
  RequireStarted("QueryStandardOutput");
  const Injection injection = Inject(Call::kBindStandardOutput);
  // Standard output is there all the same, and a report may go to it.
  binding_failed = injection.cut_short || injection.fails;
  if (injection.cut_short) return Interrupted();
  if (injection.fails) return Failed();
  *is_character_device = setup.output == OutputKind::kCharacterDevice;
  output_bound = true;
  return {};
}

CallResult WriteSome(const char* bytes, std::size_t size, bool to_character_device) {
  RunRecord& run = Recording("WriteSome");
  // A binding that failed leaves the kind as the last run found it.
  if (!output_bound && !binding_failed) Fail("standard output written before it was bound");
  if (size == 0) Fail("an empty hand-over to standard output");
  if (output_bound && to_character_device != (setup.output == OutputKind::kCharacterDevice)) {
    Fail("a write for the wrong kind of standard output");
  }
  if (run.exit_status != -1) {
    run.bytes_after_exit += size;
    return {.count = size};
  }
  const Injection injection = Inject(Call::kWrite, size);
  if (injection.cut_short) return Interrupted();
  std::size_t taken = size;
  if (injection.fails) {
    if (setup.fault.failure != Failure::kShortWrite) return Failed();
    taken = setup.fault.taken % size;
  }
  run.standard_output.append(bytes, taken);
  run.hand_overs.push_back(taken);
  return {.count = taken};
}

CallResult OpenToRead(const char* path, NativeFile* file) {
  RequireStarted("OpenToRead");
  record->open_names.emplace_back(path);
  if (file_open) Fail("the event file opened while it was open");
  const Injection injection = Inject(Call::kOpen);
  if (injection.cut_short) return Interrupted();
  if (injection.fails) return Failed();
  if (path != setup.file_name) return {.code = kIoFileNotFound};
  *file = kOpenFile;
  file_open = true;
  read_position = 0;
  reads = 0;
  return {};
}

CallResult ReadSome(NativeFile file, char* bytes, std::size_t capacity) {
  RequireOpen(file, "ReadSome");
  if (capacity == 0) Fail("a read of nothing");
  const Injection injection = Inject(Call::kRead);
  if (injection.cut_short) return Interrupted();
  if (injection.fails) return Failed();
  // With short reads on, each read brings from 1 to 64 bytes, chosen by
  // the bytes of the file, as a pipe or a slow device might; records then
  // straddle the reads in every way the input can arrange.
  std::size_t wanted = capacity;
  if (setup.short_reads && !setup.event_file.empty()) {
    const std::uint8_t choice = setup.event_file[reads % setup.event_file.size()];
    wanted = std::min<std::size_t>(capacity, 1 + choice % 64);
  }
  ++reads;
  const std::size_t got = std::min(wanted, setup.event_file.size() - read_position);
  if (got != 0) std::memcpy(bytes, setup.event_file.data() + read_position, got);
  read_position += got;
  return {.count = got};
}

CallResult QuerySize(NativeFile file, std::uint64_t* size) {
  RequireOpen(file, "QuerySize");
  const Injection injection = Inject(Call::kQuerySize);
  if (injection.cut_short) return Interrupted();
  if (injection.fails) return Failed();
  *size = setup.event_file.size();
  return {};
}

IoCode Close(NativeFile file) {
  RequireOpen(file, "Close");
  file_open = false;
  ++record->closes;
  // Never made again, so never cut short: a break during it is only
  // recorded.
  if (Inject(Call::kClose).fails) return setup.fault.code;
  return kIoOk;
}

}  // namespace platform::os
