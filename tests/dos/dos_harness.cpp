// DOSTEST's harness: one run of QUORVEL.COM by EXEC, with the driver's
// INT 21h and INT 10h handlers (hooks.h) in front of DOS and the BIOS, the
// memory it is given, and the checks the cases make of what it leaves.
#include "dos_harness.h"

#include <cstdint>
#include <string_view>

#include "exec.h"
#include "hooks.h"
#include "platform/dos/dos_calls.h"

namespace dostest {

namespace {

using platform::dos::CallDos;
using platform::dos::CallKeyboardBios;
using platform::dos::CallVideoBios;
using platform::dos::FarAddress;
using platform::dos::GetVector;
using platform::dos::OffsetOf;
using platform::dos::PeekByte;
using platform::dos::PeekWord;
using platform::dos::ProgramSegment;
using platform::dos::Registers;
using platform::dos::SetVector;

constexpr char kProgram[] = "D:\\QUORVEL.COM";

// ---------------------------------------------------------------- DOS calls

std::uint16_t results_file = 0;
unsigned checks_failed = 0;
unsigned checks_made = 0;

void WriteHandle(std::uint16_t handle, std::string_view text) {
  DosCall(0x4000, handle, static_cast<std::uint16_t>(text.size()), text.data());
}

// The whole file, up to `capacity` bytes; -1 when it cannot be opened.
int ReadWholeFile(const char* path, char* buffer, std::uint16_t capacity) {
  bool failed = false;
  const std::uint16_t handle = DosCall(0x3D00, 0, 0, path, &failed);
  if (failed) return -1;
  const std::uint16_t count = DosCall(0x3F00, handle, capacity, buffer, &failed);
  DosCall(0x3E00, handle, 0, nullptr);
  return failed ? -1 : count;
}

// ---------------------------------------------------------------- the example

char example_schedule[512];
std::uint16_t example_schedule_size = 0;
char example_listing[1024];
std::uint16_t example_listing_size = 0;
// The size of each write, a line each.
char example_device_writes[512];
std::uint16_t example_device_writes_size = 0;

std::uint16_t ReadExampleFile(const char* path, char* buffer, std::uint16_t capacity) {
  const int size = ReadWholeFile(path, buffer, capacity);
  return static_cast<std::uint16_t>(size < 0 ? 0 : size);
}

// ---------------------------------------------------------------- one run

alignas(16) char environment_block[512];
char command_tail[128];
char empty_fcb[16 + 20];
ExecBlock exec_block;

void BuildEnvironment(const Run& run) {
  std::uint16_t at = 0;
  for (const std::string_view entry : run.environment) {
    if (entry.empty()) continue;
    for (const char byte : entry) environment_block[at++] = byte;
    environment_block[at++] = '\0';
  }
  // No entries is one zero byte; otherwise a zero byte after the last one.
  // DOS 3 and later then look for a count and the program's name.
  if (at == 0) environment_block[at++] = '\0';
  environment_block[at++] = '\0';
  environment_block[at++] = 1;
  environment_block[at++] = 0;
  for (const char byte : kProgram) environment_block[at++] = byte;  // with its ending zero
}

void BuildCommandTail(std::string_view tail) {
  command_tail[0] = static_cast<char>(tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) command_tail[1 + i] = tail[i];
  command_tail[1 + tail.size()] = '\r';
}

struct SavedVectors {
  FarAddress screen_break, ctrl_c, device_error;
};

SavedVectors SaveVectors() { return {GetVector(0x1B), GetVector(0x23), GetVector(0x24)}; }

bool Same(FarAddress a, FarAddress b) { return a.offset == b.offset && a.segment == b.segment; }

std::uint16_t RedirectStandardOutput(const Run& run, const Text& output_path) {
  const std::uint16_t saved = DosCall(0x4500, 1, 0, nullptr);
  if (run.output == Output::kClosed) {
    DosCall(0x3E00, 1, 0, nullptr);
    return saved;
  }
  std::uint16_t target = 0;
  if (run.output == Output::kFile) target = DosCall(0x3C00, 0, 0, output_path.Path());
  if (run.output == Output::kNul) target = DosCall(0x3D01, 0, 0, "NUL");
  if (run.output == Output::kCon) target = DosCall(0x3D01, 0, 0, "CON");
  DosCall(0x4600, target, 1, nullptr);
  DosCall(0x3E00, target, 0, nullptr);
  return saved;
}

void RestoreStandardOutput(std::uint16_t saved) {
  DosCall(0x4600, saved, 1, nullptr);
  DosCall(0x3E00, saved, 0, nullptr);
}

// ---------------------------------------------------------------- memory

// AH=48h, 49h and 4Ah. The last two take the block in ES, which is put back
// at once, because the compiler takes it to be DS. A failed 48h or 4Ah
// gives the largest size there is in BX.
struct MemoryAnswer {
  bool done;
  std::uint16_t ax;
  std::uint16_t bx;
};

MemoryAnswer MemoryCall(std::uint16_t function, std::uint16_t segment, std::uint16_t paragraphs) {
  MemoryAnswer answer{false, function, paragraphs};
  bool failed;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(answer.ax), "+b"(answer.bx), "=@ccc"(failed)
               : "r"(segment)
               : "memory");
  answer.done = !failed;
  return answer;
}

std::uint16_t Allocate(std::uint16_t paragraphs) {
  const MemoryAnswer answer = MemoryCall(0x4800, 0, paragraphs);
  return answer.done ? answer.ax : 0;
}

std::uint16_t LargestFreeBlock() { return MemoryCall(0x4800, 0, 0xFFFF).bx; }

void Free(std::uint16_t segment) { MemoryCall(0x4900, segment, 0); }

void PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %b1, %%fs:(%2)"
               :
               : "r"(segment), "q"(value), "r"(static_cast<std::uint32_t>(offset))
               : "memory");
}

constexpr std::uint8_t kStackPattern = 0xA5;
constexpr std::uint16_t kHoleParagraphs = 64;

// Free memory laid out so that EXEC gives the program a block of exactly
// `paragraphs`: a hole low down, where the copy of the environment goes
// (DOS takes the first block that fits), then memory held by the driver,
// then the free block the program gets (a .COM gets the largest). Answers
// the held block, to be freed after the run, and the program's segment.
struct HeldMemory {
  std::uint16_t held = 0;
  std::uint16_t program = 0;
};

HeldMemory HoldAllBut(std::uint16_t paragraphs) {
  HeldMemory memory;
  const std::uint16_t hole = Allocate(kHoleParagraphs);
  const std::uint16_t largest = LargestFreeBlock();
  memory.held = Allocate(largest);
  // The held block keeps all but the program's block and its header.
  const auto kept = static_cast<std::uint16_t>(largest - paragraphs - 1);
  MemoryCall(0x4A00, memory.held, kept);
  Free(hole);
  memory.program = static_cast<std::uint16_t>(memory.held + kept + 1);
  for (std::uint32_t offset = 0; offset < std::uint32_t{paragraphs} * 16; ++offset)
    PokeByte(memory.program, static_cast<std::uint16_t>(offset), kStackPattern);
  return memory;
}

// The bytes below the end of the block that differ from the pattern, from
// the lowest one up. The scan starts above the program's data, which lies
// more than 6 KiB and 16 bytes below the end (the program's own rule).
std::uint16_t StackUsed(std::uint16_t segment, std::uint16_t paragraphs) {
  const std::uint32_t end = std::uint32_t{paragraphs} * 16;
  for (std::uint32_t offset = end - 0x1810; offset < end; ++offset) {
    if (PeekByte(segment, static_cast<std::uint16_t>(offset)) != kStackPattern)
      return static_cast<std::uint16_t>(end - offset);
  }
  return 0;
}

// ---------------------------------------------------------------- the case

unsigned case_number = 0;
const char* case_name = "";

// A directory of the case's own: C:\Cnn.
Text CaseDirectory() {
  Text directory;
  directory.Add("C:\\C").AddNumber(case_number);
  return directory;
}

Outcome outcome;

// The environment, the command tail and EXEC's parameter block for `run`.
void PrepareExec(const Run& run) {
  BuildEnvironment(run);
  BuildCommandTail(run.tail);
  const std::uint16_t segment = ProgramSegment();
  exec_block.environment_segment =
      static_cast<std::uint16_t>(segment + (OffsetOf(environment_block) >> 4));
  exec_block.tail = {OffsetOf(command_tail), segment};
  exec_block.first_fcb = {OffsetOf(empty_fcb), segment};
  exec_block.second_fcb = {OffsetOf(empty_fcb), segment};
}

// ---------------------------------------------------------------- the screen

struct Cell {
  char character;
  std::uint8_t attribute;
};

std::uint8_t Columns() { return PeekByte(0x40, 0x4A); }

std::uint16_t TextSegment() {
  return CurrentMode() == kMonochromeMode ? kMonochromeText : kColourText;
}

Cell CellAt(std::uint8_t row, std::uint8_t column) {
  const std::uint16_t word =
      PeekWord(TextSegment(), static_cast<std::uint16_t>((row * Columns() + column) * 2));
  return {static_cast<char>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

}  // namespace

unsigned NumberIn(std::string_view text) {
  unsigned number = 0;
  for (const char digit : text) {
    if (digit >= '0' && digit <= '9') number = number * 10 + static_cast<unsigned>(digit - '0');
  }
  return number;
}

// ---------------------------------------------------------------- the driver

void KeepOwnSegmentOnly() { DosCall(0x4A00, 0x1000, 0, nullptr); }

void OpenResults() { results_file = DosCall(0x4500, 1, 0, nullptr); }

void CloseResults() { DosCall(0x3E00, results_file, 0, nullptr); }

void Report(std::string_view line) {
  WriteHandle(results_file, line);
  WriteHandle(results_file, "\r\n");
}

void ReportTotals() {
  Text line;
  line.AddNumber(case_number).Add(" cases, ").AddNumber(checks_made).Add(" checks, ");
  line.AddNumber(checks_failed).Add(" failed");
  Report(line.View());
}

bool EveryCheckHeld() { return checks_failed == 0; }

// ---------------------------------------------------------------- the example

bool ReadExample() {
  example_schedule_size =
      ReadExampleFile("D:\\EXAMPLE.RA", example_schedule, sizeof example_schedule);
  example_listing_size =
      ReadExampleFile("D:\\EXAMPLE.TXT", example_listing, sizeof example_listing);
  example_device_writes_size =
      ReadExampleFile("D:\\EXAMPLE.WRT", example_device_writes, sizeof example_device_writes);
  return example_schedule_size != 0 && example_listing_size != 0 && example_device_writes_size != 0;
}

std::string_view ExampleSchedule() { return {example_schedule, example_schedule_size}; }
std::string_view ExampleListing() { return {example_listing, example_listing_size}; }

std::string_view ListingHead() {
  const std::string_view listing = ExampleListing();
  const std::size_t first = listing.find('\n');
  return listing.substr(0, listing.find('\n', first + 1) + 1);
}

unsigned ExampleDeviceWrites() {
  unsigned writes = 0;
  for (std::uint16_t i = 0; i < example_device_writes_size; ++i) {
    if (example_device_writes[i] == '\n') ++writes;
  }
  return writes;
}

// ---------------------------------------------------------------- one run

const Outcome& RunProgram(const Run& run) {
  outcome = Outcome{};
  const Text output_path = CaseOutputPath();

  PrepareExec(run);
  const std::uint16_t segment = ProgramSegment();

  if (!run.directory.empty()) {
    Text directory;
    directory.Add(run.directory);
    DosCall(0x3B00, 0, 0, directory.Path());
  }
  const std::uint16_t saved_output = RedirectStandardOutput(run, output_path);
  const SavedVectors before = SaveVectors();

  // Before the hook, which counts the program's calls alone.
  HeldMemory memory;
  if (run.memory_paragraphs != 0) memory = HoldAllBut(run.memory_paragraphs);
  for (auto& count : dostest_call_counts) count = 0;
  dostest_fault_function = run.fault_function;
  dostest_fault_at = run.fault_at;
  dostest_fault_seen = 0;
  dostest_fault_kind = run.fault;
  dostest_fault_value = run.fault_value;
  dostest_break_at_first_character = run.break_before_banner ? 1 : 0;
  dostest_previous_dos = GetVector(0x21);
  dostest_previous_video = GetVector(0x10);
  SetVector(0x10, {OffsetOf(reinterpret_cast<const void*>(dostest_video_hook)), segment});
  SetVector(0x21, {OffsetOf(reinterpret_cast<const void*>(dostest_dos_hook)), segment});
  Exec(kProgram, &exec_block);
  for (int i = 0; i < 256; ++i) outcome.calls[i] = dostest_call_counts[i];
  --outcome.calls[0x4B];  // the driver's own EXEC
  SetVector(0x21, dostest_previous_dos);
  SetVector(0x10, dostest_previous_video);
  if (run.memory_paragraphs != 0) {
    outcome.stack_used = StackUsed(memory.program, run.memory_paragraphs);
    Free(memory.held);
  }

  const SavedVectors after = SaveVectors();
  outcome.vectors_kept = Same(before.screen_break, after.screen_break) &&
                         Same(before.ctrl_c, after.ctrl_c) &&
                         Same(before.device_error, after.device_error);
  // Put right for the next case, so that each run is judged alone.
  SetVector(0x1B, before.screen_break);
  SetVector(0x23, before.ctrl_c);
  SetVector(0x24, before.device_error);
  RestoreStandardOutput(saved_output);
  if (!run.directory.empty()) DosCall(0x3B00, 0, 0, "C:\\");

  outcome.started = dostest_exec_carry == 0;
  const std::uint16_t ended = DosCall(0x4D00, 0, 0, nullptr);
  outcome.status = static_cast<std::uint8_t>(ended);
  outcome.termination = static_cast<std::uint8_t>(ended >> 8);
  outcome.output_size = ReadWholeFile(output_path.Path(), outcome.output, sizeof outcome.output);
  if (outcome.output_size < 0) outcome.output_size = 0;
  return outcome;
}

const Outcome& RunInDirectory(const Text& directory, Run run) {
  const Text ra = Entry("RA", directory);
  run.environment[0] = ra.View();
  return RunProgram(run);
}

std::string_view OutputOf(const Outcome& run) {
  return {run.output, static_cast<std::size_t>(run.output_size)};
}

std::uint8_t RunWithOutputTo(const Run& run, const Text& output_path) {
  PrepareExec(run);
  const std::uint16_t saved_output = RedirectStandardOutput(run, output_path);
  Exec(kProgram, &exec_block);
  RestoreStandardOutput(saved_output);
  return static_cast<std::uint8_t>(DosCall(0x4D00, 0, 0, nullptr));
}

// ---------------------------------------------------------------- the cases

Text StartCaseWithoutSchedule(const char* name) {
  ++case_number;
  case_name = name;
  Text directory = CaseDirectory();
  MakeDirectory(directory);
  return directory;
}

Text StartCase(const char* name, std::string_view schedule, unsigned copies) {
  Text directory = StartCaseWithoutSchedule(name);
  Text path = directory;
  path.Add("\\EVENTS.RA");
  CreateFileWith(path, schedule, copies);
  return directory;
}

Text StartCase(const char* name) { return StartCase(name, ExampleSchedule()); }

Text CaseOutputPath() {
  Text path = CaseDirectory();
  path.Add("\\OUT.TXT");
  return path;
}

Text Entry(std::string_view name, const Text& value, std::string_view suffix) {
  Text entry;
  entry.Add(name).Add("=").Add(value.View()).Add(suffix);
  return entry;
}

void MakeDirectory(const Text& path) { DosCall(0x3900, 0, 0, path.Path()); }

bool CreateFileWith(const Text& path, std::string_view bytes, unsigned copies) {
  bool failed = false;
  const std::uint16_t handle = DosCall(0x3C00, 0, 0, path.Path(), &failed);
  if (failed) return false;
  for (unsigned i = 0; i < copies; ++i) WriteHandle(handle, bytes);
  DosCall(0x3E00, handle, 0, nullptr);
  return true;
}

std::uint32_t FileSize(const char* path) {
  bool failed = false;
  const std::uint16_t handle = DosCall(0x3D00, 0, 0, path, &failed);
  if (failed) return 0xFFFFFFFF;
  Registers registers;
  registers.ax = 0x4202;
  registers.bx = handle;
  CallDos(&registers);
  DosCall(0x3E00, handle, 0, nullptr);
  return static_cast<std::uint32_t>(registers.dx) << 16 | registers.ax;
}

// ---------------------------------------------------------------- checks

void Check(bool held, std::string_view what) {
  ++checks_made;
  if (held) return;
  ++checks_failed;
  Text line;
  line.Add("FAIL ").Add(case_name).Add(": ").Add(what);
  Report(line.View());
}

void CheckNumber(unsigned actual, unsigned expected, std::string_view what) {
  Text line;
  line.Add(what).Add(" is ").AddNumber(actual).Add(", not ").AddNumber(expected);
  Check(actual == expected, line.View());
}

void CheckRun(const Outcome& run, unsigned status) {
  Check(run.started, "the program did not start");
  CheckNumber(run.termination, 0, "the kind of end");
  CheckNumber(run.status, status, "the exit status");
  Check(run.vectors_kept, "INT 1Bh, 23h or 24h differs after the run");
}

void CheckOutput(const Outcome& run, std::string_view expected) {
  Text line;
  line.Add("standard output differs (").AddNumber(static_cast<unsigned>(run.output_size));
  line.Add(" bytes, ").AddNumber(static_cast<unsigned>(expected.size())).Add(" expected)");
  Check(OutputOf(run) == expected, line.View());
}

void CheckReportAfter(const Outcome& run, std::string_view prefix, unsigned code) {
  const std::string_view output = OutputOf(run);
  Check(output.substr(0, prefix.size()) == prefix, "the output before the report differs");
  Text report;
  report.Add("Runtime error ");
  if (code < 100) report.Add("0");
  if (code < 10) report.Add("0");
  report.AddNumber(code).Add(" at ");
  const std::string_view rest =
      output.substr(prefix.size() < output.size() ? prefix.size() : output.size());
  Check(rest.substr(0, report.length) == report.View(), "no report with that code follows");
  constexpr std::string_view kLocationAndEnd = "0002:0610.\r\n";
  Check(rest.size() == report.length + kLocationAndEnd.size() && rest.ends_with(".\r\n"),
        "the report is not one line of the report's form");
}

void CheckOutputAndReport(const Outcome& run, std::string_view prefix, std::string_view report) {
  const std::string_view output = OutputOf(run);
  Text line;
  line.Add("standard output is not the listing's first ").AddNumber(prefix.size());
  line.Add(" bytes and the report ").Add(report.substr(0, report.size() - 2));
  Check(output.size() == prefix.size() + report.size() && output.starts_with(prefix) &&
            output.ends_with(report),
        line.View());
}

// OUT.TXT is read a block at a time.
void CheckExampleListedTimes(unsigned copies) {
  const std::string_view head = ListingHead();
  const std::string_view listing = ExampleListing();
  const std::string_view rows(listing.data() + head.size(), listing.size() - head.size());
  const std::uint32_t row_bytes = rows.size();
  const std::uint32_t expected_size = head.size() + copies * row_bytes;
  const Text path = CaseOutputPath();
  bool failed = false;
  const std::uint16_t handle = DosCall(0x3D00, 0, 0, path.Path(), &failed);
  Check(!failed, "the listing cannot be opened");
  if (failed) return;
  std::uint32_t size = 0;
  std::uint32_t first_difference = 0xFFFFFFFF;
  char block[512];
  for (;;) {
    const std::uint16_t count = DosCall(0x3F00, handle, sizeof block, block, &failed);
    if (failed || count == 0) break;
    for (std::uint16_t i = 0; i < count; ++i, ++size) {
      if (first_difference != 0xFFFFFFFF || size >= expected_size) continue;
      const char expected =
          size < head.size() ? head[size] : rows[(size - head.size()) % rows.size()];
      if (block[i] != expected) first_difference = size;
    }
  }
  DosCall(0x3E00, handle, 0, nullptr);
  CheckNumber(size, expected_size, "the listing's size");
  Text line;
  line.Add("the listing is not the example's rows ").AddNumber(copies);
  line.Add(" times: it differs from byte ").AddNumber(first_difference);
  Check(first_difference == 0xFFFFFFFF, line.View());
}

// ---------------------------------------------------------------- the screen

void SetMode(std::uint8_t mode) {
  Registers registers;
  registers.ax = mode;
  CallVideoBios(&registers);
}

void SetCursor(std::uint8_t row, std::uint8_t column) {
  Registers registers;
  registers.ax = 0x0200;
  registers.dx = static_cast<std::uint16_t>(row << 8 | column);
  CallVideoBios(&registers);
}

std::uint8_t CurrentMode() {
  Registers registers;
  registers.ax = 0x0F00;
  CallVideoBios(&registers);
  return static_cast<std::uint8_t>(registers.ax & 0x7F);
}

void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%2)"
               :
               : "r"(segment), "r"(value), "r"(static_cast<std::uint32_t>(offset))
               : "memory");
}

void FillScreen(char character, std::uint8_t attribute) {
  const std::uint16_t cells = static_cast<std::uint16_t>(Columns() * 25);
  for (std::uint16_t cell = 0; cell < cells; ++cell) {
    PokeWord(kColourText, static_cast<std::uint16_t>(cell * 2),
             static_cast<std::uint16_t>(attribute << 8 | static_cast<std::uint8_t>(character)));
  }
}

void CheckCursor(std::uint8_t row, std::uint8_t column) {
  Registers registers;
  registers.ax = 0x0300;
  CallVideoBios(&registers);
  CheckNumber(registers.dx >> 8, row, "the cursor's row");
  CheckNumber(registers.dx & 0xFF, column, "the cursor's column");
}

void CheckCells(std::uint8_t row, std::uint8_t column, std::string_view text,
                std::uint8_t attribute) {
  bool characters_right = true;
  bool attributes_right = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Cell cell = CellAt(row, static_cast<std::uint8_t>(column + i));
    characters_right = characters_right && cell.character == text[i];
    attributes_right = attributes_right && cell.attribute == attribute;
  }
  Text what;
  what.Add("row ").AddNumber(row).Add(" from column ").AddNumber(column);
  Check(characters_right, what.View());
  what.Add(": colours");
  Check(attributes_right, what.View());
}

void CheckBlank(std::uint8_t row, std::uint8_t from, std::uint8_t to, std::uint8_t attribute) {
  Text blank;
  for (int i = from; i < to; ++i) blank.Add(" ");
  CheckCells(row, from, blank.View(), attribute);
}

void CheckLinesOnScreen(std::uint8_t row, std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t end = lines.find("\r\n");
    CheckCells(row++, 0, lines.substr(0, end), 0x07);
    if (end == std::string_view::npos) return;
    lines.remove_prefix(end + 2);
  }
}

// ---------------------------------------------------------------- the keyboard

void PutKey(std::uint16_t key) {
  Registers registers;
  registers.ax = 0x0500;
  registers.cx = key;
  CallKeyboardBios(&registers);
}

bool KeyWaiting() {
  std::uint16_t function = 0x0100;
  bool empty;
  asm volatile("int $0x16" : "+a"(function), "=@ccz"(empty) : : "memory", "cc");
  return !empty;
}

void EmptyKeyboard() {
  while (KeyWaiting()) {
    Registers registers;
    CallKeyboardBios(&registers);
  }
}

}  // namespace dostest
