// DOSTEST: runs QUORVEL.COM under DOS case by case, the way COMMAND.COM
// would (EXEC with an environment block and a command tail of its own,
// standard output redirected by duplicating handles), and checks what it
// leaves: the exit status, standard output, the screen cell by cell, the
// keyboard buffer and the interrupt vectors. Faults are injected through
// its own INT 21h handler. Failed checks and the call counts go to
// standard output; the exit status is 0 when every check held.
//   DOSTEST          every case
//   DOSTEST LIST n   lists C:\1 to C:\n: RA names each in turn, the output
//                    goes to DOS.TXT there and the status to STATUS.TXT
#include <cstdint>
#include <string_view>

#include "exec.h"
#include "hooks.h"
#include "platform/dos/dos_calls.h"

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

constexpr std::string_view kBanner =
    "Quorvel v" QUORVEL_VERSION " - prints the host system's event schedule as a text table";
constexpr char kProgram[] = "D:\\QUORVEL.COM";
constexpr std::uint16_t kRecordSize = 19;

// ---------------------------------------------------------------- texts

// A text built in place: DOS has no heap here.
struct Text {
  char bytes[300];
  std::uint16_t length = 0;

  Text& Add(std::string_view text) {
    for (const char byte : text) {
      if (length < sizeof bytes - 1) bytes[length++] = byte;
    }
    bytes[length] = '\0';
    return *this;
  }
  Text& AddNumber(unsigned number) {
    char digits[6];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (count > 0) Add(std::string_view(&digits[--count], 1));
    return *this;
  }
  std::string_view View() const { return {bytes, length}; }
  const char* Path() const { return bytes; }
};

// The digits of a text, read as one decimal number.
unsigned NumberIn(std::string_view text) {
  unsigned number = 0;
  for (const char digit : text) {
    if (digit >= '0' && digit <= '9') number = number * 10 + static_cast<unsigned>(digit - '0');
  }
  return number;
}

// ---------------------------------------------------------------- DOS calls

std::uint16_t DosCall(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* dx,
                      bool* failed = nullptr) {
  Registers registers;
  registers.ax = ax;
  registers.bx = bx;
  registers.cx = cx;
  registers.dx = OffsetOf(dx);
  CallDos(&registers);
  if (failed != nullptr) *failed = registers.carry;
  return registers.ax;
}

std::uint16_t results_file = 0;
unsigned checks_failed = 0;
unsigned checks_made = 0;

void WriteHandle(std::uint16_t handle, std::string_view text) {
  DosCall(0x4000, handle, static_cast<std::uint16_t>(text.size()), text.data());
}

void Report(std::string_view line) {
  WriteHandle(results_file, line);
  WriteHandle(results_file, "\r\n");
}

bool CreateFileWith(const Text& path, std::string_view bytes, unsigned copies = 1) {
  bool failed = false;
  const std::uint16_t handle = DosCall(0x3C00, 0, 0, path.Path(), &failed);
  if (failed) return false;
  for (unsigned i = 0; i < copies; ++i) WriteHandle(handle, bytes);
  DosCall(0x3E00, handle, 0, nullptr);
  return true;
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

// ---------------------------------------------------------------- the example

char example_schedule[512];
std::uint16_t example_schedule_size = 0;
char example_listing[1024];
std::uint16_t example_listing_size = 0;

std::string_view ExampleSchedule() { return {example_schedule, example_schedule_size}; }
std::string_view ExampleListing() { return {example_listing, example_listing_size}; }

// The heading line and the rule line, with their line ends.
std::string_view ListingHead() {
  const std::string_view listing = ExampleListing();
  const std::size_t first = listing.find('\n');
  return listing.substr(0, listing.find('\n', first + 1) + 1);
}

// The example's writes to a character device, one per line above the rows
// and per cell with characters: the lines of D:\EXAMPLE.WRT, a copy of
// examples/device-write-sizes.txt, which holds each write's size.
char example_device_writes[512];
std::uint16_t example_device_writes_size = 0;

unsigned ExampleDeviceWrites() {
  unsigned writes = 0;
  for (std::uint16_t i = 0; i < example_device_writes_size; ++i) {
    if (example_device_writes[i] == '\n') ++writes;
  }
  return writes;
}

// ---------------------------------------------------------------- one run

enum class Output : std::uint8_t { kFile, kNul, kCon, kClosed };

struct Run {
  // Environment entries, "NAME=value", in the block passed to EXEC.
  std::string_view environment[3] = {};
  std::string_view tail = "";
  // The current directory during the run; C:\ when empty.
  std::string_view directory = "";
  Output output = Output::kFile;
  Fault fault = Fault::kNone;
  std::uint8_t fault_function = 0;
  std::uint16_t fault_at = 0;
  std::uint16_t fault_value = 0;
  bool break_before_banner = false;
  // The size of the memory block DOS gives the program, in paragraphs;
  // 0 for all that is free. Its stack area is filled with kStackPattern
  // first, so that the deepest use can be read after the run.
  std::uint16_t memory_paragraphs = 0;
};

struct Outcome {
  bool started = false;
  std::uint8_t status = 0;
  std::uint8_t termination = 0;  // AH of function 4Dh: 0 is a normal end
  char output[1024];
  int output_size = 0;
  std::uint16_t calls[256];
  bool vectors_kept = false;
  // With a block of a given size: the bytes below its end that the run
  // changed, which is the stack it took (its own and the interrupts').
  std::uint16_t stack_used = 0;
};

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

void RestoreStandardOutput(std::uint16_t saved) {
  DosCall(0x4600, saved, 1, nullptr);
  DosCall(0x3E00, saved, 0, nullptr);
}

unsigned case_number = 0;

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

const Outcome& RunProgram(const Run& run) {
  outcome = Outcome{};
  Text output_path = CaseDirectory();
  output_path.Add("\\OUT.TXT");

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

std::string_view OutputOf(const Outcome& run) {
  return {run.output, static_cast<std::size_t>(run.output_size)};
}

// ---------------------------------------------------------------- checks

const char* case_name = "";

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

// Every run: it started, ended normally, and left the vectors it took over
// as they were.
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

// `prefix` and then the fatal I/O report with `code`.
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

// Exactly `prefix` and then `report`.
void CheckOutputAndReport(const Outcome& run, std::string_view prefix, std::string_view report) {
  const std::string_view output = OutputOf(run);
  Text line;
  line.Add("standard output is not the listing's first ").AddNumber(prefix.size());
  line.Add(" bytes and the report ").Add(report.substr(0, report.size() - 2));
  Check(output.size() == prefix.size() + report.size() && output.starts_with(prefix) &&
            output.ends_with(report),
        line.View());
}

// The listing of a schedule of `copies` examples, whole: the example's
// heading and rule, and its rows `copies` times. It is larger than a run's
// output buffer, so OUT.TXT in the case's directory is read a block at a
// time.
void CheckExampleListedTimes(unsigned copies) {
  const std::string_view head = ListingHead();
  const std::string_view listing = ExampleListing();
  const std::string_view rows(listing.data() + head.size(), listing.size() - head.size());
  const std::uint32_t row_bytes = rows.size();
  const std::uint32_t expected_size = head.size() + copies * row_bytes;
  Text path = CaseDirectory();
  path.Add("\\OUT.TXT");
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

constexpr std::uint16_t kColourText = 0xB800;
constexpr std::uint16_t kMonochromeText = 0xB000;
constexpr std::uint8_t kMonochromeMode = 7;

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

void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%2)"
               :
               : "r"(segment), "r"(value), "r"(static_cast<std::uint32_t>(offset))
               : "memory");
}

struct Cell {
  char character;
  std::uint8_t attribute;
};

std::uint8_t Columns() { return PeekByte(0x40, 0x4A); }

std::uint8_t CurrentMode();

std::uint16_t TextSegment() {
  return CurrentMode() == kMonochromeMode ? kMonochromeText : kColourText;
}

Cell CellAt(std::uint8_t row, std::uint8_t column) {
  const std::uint16_t word =
      PeekWord(TextSegment(), static_cast<std::uint16_t>((row * Columns() + column) * 2));
  return {static_cast<char>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

void FillScreen(char character, std::uint8_t attribute) {
  const std::uint16_t cells = static_cast<std::uint16_t>(Columns() * 25);
  for (std::uint16_t cell = 0; cell < cells; ++cell) {
    PokeWord(kColourText, static_cast<std::uint16_t>(cell * 2),
             static_cast<std::uint16_t>(attribute << 8 | static_cast<std::uint8_t>(character)));
  }
}

std::uint8_t CurrentMode() {
  Registers registers;
  registers.ax = 0x0F00;
  CallVideoBios(&registers);
  return static_cast<std::uint8_t>(registers.ax & 0x7F);
}

void CheckCursor(std::uint8_t row, std::uint8_t column) {
  Registers registers;
  registers.ax = 0x0300;
  CallVideoBios(&registers);
  CheckNumber(registers.dx >> 8, row, "the cursor's row");
  CheckNumber(registers.dx & 0xFF, column, "the cursor's column");
}

// `text` on `row` from `column`, every cell in `attribute`.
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

// ---------------------------------------------------------------- the cases

// Starts a case: its name and its directory, which holds the example
// schedule as EVENTS.RA unless `schedule` says otherwise.
Text StartCase(const char* name, std::string_view schedule, unsigned copies = 1) {
  ++case_number;
  case_name = name;
  Text directory = CaseDirectory();
  DosCall(0x3900, 0, 0, directory.Path());
  Text path = directory;
  path.Add("\\EVENTS.RA");
  CreateFileWith(path, schedule, copies);
  return directory;
}

Text StartCase(const char* name) { return StartCase(name, ExampleSchedule()); }

Text Entry(std::string_view name, const Text& value, std::string_view suffix = "") {
  Text entry;
  entry.Add(name).Add("=").Add(value.View()).Add(suffix);
  return entry;
}

// The program run with RA naming the case's directory and nothing else in
// its environment, as most cases run it.
const Outcome& RunInDirectory(const Text& directory, Run run) {
  const Text ra = Entry("RA", directory);
  run.environment[0] = ra.View();
  return RunProgram(run);
}

void HomeDirectoryCases() {
  {
    const Text directory = StartCase("RA names the directory");
    const Text ra = Entry("RA", directory);
    const Outcome& run = RunProgram({.environment = {"RAX=C:\\NONE", "R=C:\\NONE", ra.View()}});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    const Text directory = StartCase("RA ends in a backslash");
    const Text ra = Entry("RA", directory, "\\");
    const Outcome& run = RunProgram({.environment = {"PATH=C:\\", ra.View(), "RA=C:\\NONE"}});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    const Text directory = StartCase("RA unset: the current directory");
    const Outcome& run = RunProgram({.environment = {"PATH=C:\\"}, .directory = directory.View()});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    const Text directory = StartCase("RA empty: the current directory");
    const Outcome& run = RunProgram({.environment = {"RA="}, .directory = directory.View()});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    const Text directory = StartCase("a lower-case ra is not RA");
    const Text ra = Entry("ra", directory);
    const Outcome& run = RunProgram({.environment = {ra.View()}});
    CheckRun(run, 1);
    CheckOutput(run, "ReadERROR\r\n");
  }
  {
    const Text directory = StartCase("arguments are ignored");
    const Outcome& run = RunInDirectory(directory, {.tail = " /? C:\\NONE x"});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
}

void OpenCases() {
  {
    StartCase("a missing directory");
    const Outcome& run = RunProgram({.environment = {"RA=C:\\NONE"}});
    CheckRun(run, 1);
    CheckOutput(run, "ReadERROR\r\n");
  }
  {
    // DOSBox's drives keep no attributes: the driver guards the file as
    // DOS guards a read-only one, by the mode the program opens it with.
    const Text directory = StartCase("a read-only file");
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kReadOnlyFile, .fault_function = 0x3D, .fault_at = 1, .fault_value = 5});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    // Whatever the open asks for, as a network drive or SHARE may answer.
    const Text directory = StartCase("the open denied (access denied)");
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kDosError, .fault_function = 0x3D, .fault_at = 1, .fault_value = 5});
    CheckRun(run, 1);
    CheckOutput(run, "ReadERROR\r\n");
  }
  {
    ++case_number;
    case_name = "a directory named EVENTS.RA";
    Text directory = CaseDirectory();
    DosCall(0x3900, 0, 0, directory.Path());
    Text events = directory;
    events.Add("\\EVENTS.RA");
    DosCall(0x3900, 0, 0, events.Path());
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 1);
    CheckOutput(run, "ReadERROR\r\n");
  }
  {
    const Text directory = StartCase("a device error on the open");
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kDeviceError, .fault_function = 0x3D, .fault_at = 1, .fault_value = 2});
    CheckRun(run, 1);
    CheckOutput(run, "ReadERROR\r\n");
  }
}

void ShortFileCases() {
  {
    const Text directory = StartCase("an empty file", "");
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 100);
    CheckReportAfter(run, ListingHead(), 100);
  }
  {
    const Text directory =
        StartCase("a partial record", ExampleSchedule().substr(0, kRecordSize + 1));
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 100);
    const std::string_view listing = ExampleListing();
    const std::size_t first_row_end = listing.find('\n', ListingHead().size()) + 1;
    CheckReportAfter(run, listing.substr(0, first_row_end), 100);
  }
  {
    // Half a block at a time: what a read delivers is used as it comes.
    const Text directory = StartCase("a short read");
    const Outcome& run = RunInDirectory(
        directory, {.fault = Fault::kShortCount, .fault_function = 0x3F, .fault_at = 1});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
}

// Each kind of call failing with a DOS error, and as a device error.
void FailedCallCases() {
  struct FailedCall {
    const char* name;
    Fault fault;
    std::uint8_t function;
    std::uint16_t at;
    std::uint16_t value;  // the DOS error or the device error number
    unsigned status;
    unsigned kept;  // bytes of the listing before the report
  };
  const unsigned head = static_cast<unsigned>(ListingHead().size());
  const unsigned whole = example_listing_size;
  constexpr Fault kDos = Fault::kDosError;
  constexpr Fault kDevice = Fault::kDeviceError;
  const FailedCall failed_calls[] = {
      {"the first read fails (5)", kDos, 0x3F, 1, 5, 5, head},
      {"the close fails (6)", kDos, 0x3E, 1, 6, 6, whole},
      {"standard output's IOCTL fails (5)", kDos, 0x44, 1, 5, 5, 0},
      {"the first write fails (5): nothing of it is written", kDos, 0x40, 1, 5, 5, 0},
      {"the second write fails (29): only the first is kept", kDos, 0x40, 2, 29, 29, 128},
      {"a device error 0x2A on a write counts its low five bits", kDevice, 0x40, 2, 0x2A,
       150 + 0x0A, 128},
      {"a device error on the close", kDevice, 0x3E, 1, 12, 162, whole},
  };
  for (const FailedCall& call : failed_calls) {
    const Text directory = StartCase(call.name);
    const Outcome& run = RunInDirectory(directory, {.fault = call.fault,
                                                    .fault_function = call.function,
                                                    .fault_at = call.at,
                                                    .fault_value = call.value});
    CheckRun(run, call.status);
    CheckReportAfter(run, ExampleListing().substr(0, call.kept), call.status);
  }
  // Device error numbers 0 to 12 give 150 to 162; only the low five bits
  // of the number count.
  for (std::uint16_t number = 0; number <= 12; ++number) {
    const Text directory = StartCase("a device error on the first read");
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kDeviceError,
                                                    .fault_function = 0x3F,
                                                    .fault_at = 1,
                                                    .fault_value = number});
    CheckRun(run, 150u + number);
    CheckReportAfter(run, ListingHead(), 150u + number);
  }
  {
    // DOS ends the program itself: INT 1Bh must be back before it does.
    const Text directory = StartCase("a device error DOS allows no fail for");
    dostest_device_error_answer = 0xFF;
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kDeviceErrorAbort,
                                                    .fault_function = 0x3F,
                                                    .fault_at = 1,
                                                    .fault_value = 2});
    CheckRun(run, 0);
    CheckNumber(dostest_device_error_answer, 2, "the answer to INT 24h");
  }
  {
    // The end test reports nothing itself; the run ends as the next read
    // decides, here with the whole listing.
    const Text directory = StartCase("the size cannot be had");
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kDosError, .fault_function = 0x42, .fault_at = 1, .fault_value = 6});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
  }
  {
    // The size query's third seek puts the file pointer back. When it
    // fails, the pointer must not stay at the end, where the read of the
    // next block would find nothing: in a file of more than one 8 KiB
    // block, the run still ends with the whole listing and 0.
    const Text directory = StartCase("the seek back after the size fails", ExampleSchedule(), 70);
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kDosError, .fault_function = 0x42, .fault_at = 3, .fault_value = 6});
    CheckRun(run, 0);
  }
  {
    // The same in a file of three blocks, where a put-back that was kept
    // once it had been made would move the pointer back again before the
    // third block's read, which would then read the second block twice.
    // The end still comes at the size, so only the rows show it.
    constexpr unsigned kCopies = 160;  // 1120 records, 21280 bytes
    const Text directory =
        StartCase("the seek back after the size fails, three blocks", ExampleSchedule(), kCopies);
    const Outcome& run = RunInDirectory(
        directory,
        {.fault = Fault::kDosError, .fault_function = 0x42, .fault_at = 3, .fault_value = 6});
    CheckRun(run, 0);
    CheckExampleListedTimes(kCopies);
  }
}

void FullDiskCases() {
  {
    // The hand-over that filled the 128-byte buffer took half of it.
    const Text directory = StartCase("a full disk at the second hand-over");
    const Outcome& run = RunInDirectory(
        directory, {.fault = Fault::kShortCount, .fault_function = 0x40, .fault_at = 2});
    CheckRun(run, 101);
    CheckReportAfter(run, ExampleListing().substr(0, 128 + 64), 101);
  }
  // The last, partial buffer goes out once the listing is whole, and its
  // hand-over is checked like the others.
  const unsigned last = (example_listing_size + 127) / 128;
  const unsigned last_size = example_listing_size - (last - 1) * 128;
  const std::string_view taken = ExampleListing().substr(0, (last - 1) * 128 + last_size / 2);
  {
    const Text directory = StartCase("a full disk at the last hand-over");
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kShortCount,
                                                    .fault_function = 0x40,
                                                    .fault_at = static_cast<std::uint16_t>(last)});
    CheckRun(run, 101);
    CheckOutputAndReport(run, taken, "Runtime error 101 at 0001:0700.\r\n");
  }
  {
    const Text directory = StartCase("a write-protected disk at the last hand-over");
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kDeviceError,
                                                    .fault_function = 0x40,
                                                    .fault_at = static_cast<std::uint16_t>(last),
                                                    .fault_value = 0});
    CheckRun(run, 150);
    CheckOutputAndReport(run, ExampleListing().substr(0, (last - 1) * 128),
                         "Runtime error 150 at 0001:0700.\r\n");
  }
  {
    // A run that already ends on a failure keeps its status: the short
    // record's report follows what the last hand-over took.
    Text schedule;
    schedule.Add(ExampleSchedule()).Add("x");
    const Text directory =
        StartCase("a full disk at the last hand-over of a short file", schedule.View());
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kShortCount,
                                                    .fault_function = 0x40,
                                                    .fault_at = static_cast<std::uint16_t>(last)});
    CheckRun(run, 100);
    CheckOutputAndReport(run, taken, "Runtime error 100 at 0002:0610.\r\n");
  }
  {
    // A character device that takes part of a write is written again.
    const Text directory = StartCase("a device that takes half a write");
    const Outcome& run = RunInDirectory(directory, {.output = Output::kNul,
                                                    .fault = Fault::kShortCount,
                                                    .fault_function = 0x40,
                                                    .fault_at = 3});
    CheckRun(run, 0);
    CheckNumber(run.calls[0x40], ExampleDeviceWrites() + 1, "the writes");
  }
}

void OutputCases() {
  {
    const Text directory = StartCase("standard output on NUL");
    const Outcome& run = RunInDirectory(directory, {.output = Output::kNul});
    CheckRun(run, 0);
    CheckNumber(run.calls[0x40], ExampleDeviceWrites(), "the writes to a device");
  }
  {
    const Text directory = StartCase("standard output on CON");
    SetMode(3);
    const Outcome& run = RunInDirectory(directory, {.output = Output::kCon});
    CheckRun(run, 0);
    CheckCells(0, 0, kBanner, 0x07);
    CheckCells(1, 0, ListingHead().substr(0, ListingHead().find('\r')), 0x07);
    CheckNumber(run.calls[0x40], ExampleDeviceWrites(), "the writes to a device");
  }
  {
    const Text directory = StartCase("standard output closed");
    const Outcome& run = RunInDirectory(directory, {.output = Output::kClosed});
    CheckRun(run, 6);
  }
}

void BreakCases() {
  {
    const Text directory = StartCase("Ctrl-C during the second write");
    const Outcome& run =
        RunInDirectory(directory, {.fault = Fault::kCtrlC, .fault_function = 0x40, .fault_at = 2});
    CheckRun(run, 255);
    // The write goes on when the handler returns, and the operation that
    // filled the buffer ends the listing, with no report.
    const std::string_view output = OutputOf(run);
    Check(output.size() >= 256 && output.size() < example_listing_size &&
              ExampleListing().starts_with(output),
          "the output is not the listing up to an operation after the second hand-over");
  }
  {
    const Text directory = StartCase("Ctrl-C during the first read");
    const Outcome& run =
        RunInDirectory(directory, {.fault = Fault::kCtrlC, .fault_function = 0x3F, .fault_at = 1});
    CheckRun(run, 255);
    CheckOutput(run, ListingHead());
  }
  {
    // A break during the open ends the run there: nothing is written, not
    // even ReadERROR when the open fails.
    const Text directory = StartCase("Ctrl-C during the open");
    const Outcome& run =
        RunInDirectory(directory, {.fault = Fault::kCtrlC, .fault_function = 0x3D, .fault_at = 1});
    CheckRun(run, 255);
    CheckOutput(run, "");
  }
  {
    StartCase("Ctrl-C during the open of a missing file");
    Run missing = {.fault = Fault::kCtrlC, .fault_function = 0x3D, .fault_at = 1};
    missing.environment[0] = "RA=C:\\NOWHERE";
    const Outcome& run = RunProgram(missing);
    CheckRun(run, 255);
    CheckOutput(run, "");
  }
  {
    const Text directory = StartCase("Ctrl-Break before the banner");
    SetMode(3);
    PutKey(0x1579);  // a "y" typed ahead
    const Outcome& run = RunInDirectory(directory, {.break_before_banner = true});
    CheckRun(run, 255);
    CheckOutput(run, "");
    CheckCells(0, 0, kBanner, 0x07);
    CheckCells(1, 0, "^C", 0x07);
    CheckCursor(2, 0);
    Check(!KeyWaiting(), "the keyboard buffer is not empty");
    EmptyKeyboard();
  }
  {
    const Text directory = StartCase("Ctrl-Break during the listing");
    const Outcome& run = RunInDirectory(
        directory, {.fault = Fault::kCtrlBreak, .fault_function = 0x40, .fault_at = 2});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
    EmptyKeyboard();
  }
}

void ScreenCases() {
  const std::uint8_t banner_length = static_cast<std::uint8_t>(kBanner.size());
  {
    const Text directory = StartCase("a graphics mode becomes mode 3");
    SetMode(0x13);
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 0);
    CheckNumber(CurrentMode(), 3, "the video mode");
    CheckCells(0, 0, kBanner, 0x07);
    CheckBlank(0, banner_length, 80, 0x07);
    CheckCursor(1, 0);
  }
  {
    // The cursor on the last line at the right edge, on a blinking cell:
    // the banner takes its colours without the blink, wraps, and scrolls
    // the screen twice.
    const Text directory = StartCase("at the bottom right, in blinking colours");
    SetMode(3);
    FillScreen('.', 0x07);
    PokeWord(kColourText, (24 * 80 + 79) * 2, 0x9E00 | 'x');
    SetCursor(24, 79);
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 0);
    CheckNumber(CurrentMode(), 3, "the video mode");
    CheckCells(21, 0,
               "................................................................................",
               0x07);
    CheckCells(22, 0,
               "...............................................................................",
               0x07);
    CheckCells(22, 79, kBanner.substr(0, 1), 0x1E);
    CheckCells(23, 0, kBanner.substr(1), 0x1E);
    CheckBlank(23, banner_length - 1, 80, 0x1E);
    CheckBlank(24, 0, 80, 0x1E);
    CheckCursor(24, 0);
  }
  {
    const Text directory = StartCase("40 columns");
    SetMode(1);
    PokeWord(kColourText, (5 * 40 + 0) * 2, 0x2F00 | ' ');
    SetCursor(5, 0);
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 0);
    CheckNumber(CurrentMode(), 1, "the video mode");
    CheckCells(5, 0, kBanner.substr(0, 40), 0x2F);
    CheckCells(6, 0, kBanner.substr(40), 0x2F);
    CheckCursor(7, 0);
  }
  {
    // The monochrome text mode is kept; bright and blinking becomes bright.
    const Text directory = StartCase("mode 7 is kept");
    SetMode(kMonochromeMode);
    PokeWord(kMonochromeText, (3 * 80 + 0) * 2, 0x8F00 | ' ');
    SetCursor(3, 0);
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 0);
    CheckNumber(CurrentMode(), kMonochromeMode, "the video mode");
    CheckCells(3, 0, kBanner, 0x0F);
    CheckCursor(4, 0);
  }
  SetMode(3);
}

// The DOS calls of a run per record: reads per block, writes per hand-over
// and nothing else that grows with the schedule.
void CallCountCases() {
  constexpr unsigned kCopies = 143;  // 1001 records, 19019 bytes
  const unsigned records = kCopies * (example_schedule_size / kRecordSize);
  const unsigned rows_size = example_listing_size - static_cast<unsigned>(ListingHead().size());
  const std::uint32_t listing_size =
      static_cast<std::uint32_t>(ListingHead().size()) + std::uint32_t{rows_size} * kCopies;

  const Text small = StartCase("the calls of the example");
  const Text small_ra = Entry("RA", small);
  const Outcome& example = RunProgram({.environment = {small_ra.View()}});
  CheckRun(example, 0);
  std::uint16_t example_calls[256];
  for (int i = 0; i < 256; ++i) example_calls[i] = example.calls[i];

  const Text big = StartCase("the calls of 1001 records", ExampleSchedule(), kCopies);
  const Text big_ra = Entry("RA", big);
  const Outcome& run = RunProgram({.environment = {big_ra.View()}});
  CheckRun(run, 0);
  Text output_path = big;
  output_path.Add("\\OUT.TXT");
  CheckNumber(FileSize(output_path.Path()), listing_size, "the listing's size");

  const unsigned block = 8 * 1024;
  const unsigned schedule_size = records * kRecordSize;
  CheckNumber(run.calls[0x3F], (schedule_size + block - 1) / block, "the reads");
  CheckNumber(run.calls[0x40], (listing_size + 127) / 128, "the writes");
  unsigned others = 0;
  unsigned example_others = 0;
  for (int function = 0; function < 256; ++function) {
    if (function == 0x3F || function == 0x40) continue;
    others += run.calls[function];
    example_others += example_calls[function];
  }
  CheckNumber(others, example_others, "the other calls, 7 records or 1001");

  Text line;
  line.Add("calls for ").AddNumber(records).Add(" records, ").AddNumber(schedule_size);
  line.Add(" bytes, listed to a file: ").AddNumber(run.calls[0x3F]).Add(" reads, ");
  line.AddNumber(run.calls[0x40]).Add(" writes, ").AddNumber(others).Add(" others (");
  line.AddNumber(run.calls[0x42]).Add(" seeks)");
  Report(line.View());
  line = Text{};
  line.Add("calls for the example's ").AddNumber(example_schedule_size / kRecordSize);
  line.Add(" records: ").AddNumber(example_calls[0x3F]).Add(" reads, ");
  line.AddNumber(example_calls[0x40]).Add(" writes to a file, ");
  line.AddNumber(ExampleDeviceWrites()).Add(" to a device, ");
  line.AddNumber(example_others).Add(" others");
  Report(line.View());
}

// The memory DOS gives the program: the start-up check asks for a block
// that holds its image, its data and 6 KiB of stack, in whole KiB, and
// says how many. Given exactly that, it lists as always, with its stack
// inside the block; one paragraph less, it says what it needs, ends with
// 202 and has made no call but the version query, the message and the
// exit, so it has taken over no vector.
void MemoryCases() {
  constexpr std::string_view kNeedsPrefix = "Quorvel needs ";
  constexpr std::string_view kNeedsSuffix = " KB of free memory.\r\n";
  StartCase("20 KiB of memory: the need is said");
  const Outcome& small = RunProgram({.memory_paragraphs = 20 * 64});
  CheckRun(small, 202);
  const std::string_view said = OutputOf(small);
  Check(said.starts_with(kNeedsPrefix) && said.ends_with(kNeedsSuffix) &&
            said.size() == kNeedsPrefix.size() + 2 + kNeedsSuffix.size(),
        "the output is not the line that says the memory needed");
  const unsigned kib = NumberIn(said);
  Check(kib > 20 && kib <= 64, "the memory said is not over 20 KiB and at most 64 KiB");
  Text needs_line;
  needs_line.Add(said);
  const auto needed = static_cast<std::uint16_t>(kib * 64);

  struct Refusal {
    const char* name;
    std::uint16_t paragraphs;
  };
  const Refusal refusals[] = {
      {"one paragraph less than the need", static_cast<std::uint16_t>(needed - 1)},
      {"the need less 1 KiB", static_cast<std::uint16_t>(needed - 64)},
  };
  for (const Refusal& refusal : refusals) {
    StartCase(refusal.name);
    const Outcome& run = RunProgram({.memory_paragraphs = refusal.paragraphs});
    CheckRun(run, 202);
    CheckOutput(run, needs_line.View());
    unsigned calls = 0;
    for (const std::uint16_t count : run.calls) calls += count;
    CheckNumber(calls, 3, "the calls (30h, 09h, 4Ch)");
    CheckNumber(run.calls[0x30] + run.calls[0x09] + run.calls[0x4C], 3,
                "the calls 30h, 09h and 4Ch");
  }

  // What the run leaves below the end of its block is the deepest its
  // stack went: the program's calls and whatever interrupts came meanwhile.
  unsigned deepest = 0;
  {
    const Text directory = StartCase("exactly the need: the listing, the stack inside the block");
    const Outcome& run = RunInDirectory(directory, {.memory_paragraphs = needed});
    CheckRun(run, 0);
    CheckOutput(run, ExampleListing());
    deepest = run.stack_used;
  }
  {
    const Text directory = StartCase("exactly the need, a failed read: the report");
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kDosError,
                                                    .fault_function = 0x3F,
                                                    .fault_at = 1,
                                                    .fault_value = 5,
                                                    .memory_paragraphs = needed});
    CheckRun(run, 5);
    CheckReportAfter(run, ListingHead(), 5);
    if (run.stack_used > deepest) deepest = run.stack_used;
  }
  // Device errors, whose report is the deepest path: on the first read,
  // and on the second hand-over of the buffer, from inside a row.
  struct DeviceError {
    const char* name;
    std::uint8_t function;
    std::uint16_t at;
    unsigned kept;
  };
  const DeviceError device_errors[] = {
      {"exactly the need, a device error on the first read", 0x3F, 1,
       static_cast<unsigned>(ListingHead().size())},
      {"exactly the need, a device error on the second write", 0x40, 2, 128},
  };
  for (const DeviceError& error : device_errors) {
    const Text directory = StartCase(error.name);
    const Outcome& run = RunInDirectory(directory, {.fault = Fault::kDeviceError,
                                                    .fault_function = error.function,
                                                    .fault_at = error.at,
                                                    .fault_value = 2,
                                                    .memory_paragraphs = needed});
    CheckRun(run, 152);
    CheckReportAfter(run, ExampleListing().substr(0, error.kept), 152);
    if (run.stack_used > deepest) deepest = run.stack_used;
  }
  // The reserve is 6 KiB: at least 2 KiB of it must be left for interrupts.
  Check(deepest > 0 && deepest <= 4096, "the deepest stack took more than 4 KiB");
  Text line;
  line.Add("memory: the program needs ").AddNumber(kib).Add(" KiB; its deepest stack took ");
  line.AddNumber(deepest).Add(" bytes of its 6 KiB");
  Report(line.View());
}

void RunEveryCase() {
  HomeDirectoryCases();
  OpenCases();
  ShortFileCases();
  FailedCallCases();
  FullDiskCases();
  OutputCases();
  BreakCases();
  ScreenCases();
  CallCountCases();
  MemoryCases();
  Text line;
  line.AddNumber(case_number).Add(" cases, ").AddNumber(checks_made).Add(" checks, ");
  line.AddNumber(checks_failed).Add(" failed");
  Report(line.View());
}

// Lists C:\1 to C:\count for the comparison with the other platforms.
void ListDirectories(unsigned count) {
  for (unsigned index = 1; index <= count; ++index) {
    case_number = 0;
    Text directory;
    directory.Add("C:\\").AddNumber(index);
    const Text ra = Entry("RA", directory);
    Run run{.environment = {ra.View()}};
    outcome = Outcome{};
    // Its own directory holds the listing, DOS.TXT.
    Text output_path = directory;
    output_path.Add("\\DOS.TXT");
    PrepareExec(run);
    const std::uint16_t saved_output = RedirectStandardOutput(run, output_path);
    Exec(kProgram, &exec_block);
    RestoreStandardOutput(saved_output);
    Text status;
    status.AddNumber(DosCall(0x4D00, 0, 0, nullptr) & 0xFF);
    Text status_path = directory;
    status_path.Add("\\STATUS.TXT");
    CreateFileWith(status_path, status.View());
  }
}

// The command tail at PSP:80h, as DOS passed it.
char own_tail[128];

std::string_view OwnCommandTail() {
  const std::uint16_t length = PeekByte(ProgramSegment(), 0x80) & 0x7F;
  for (std::uint16_t i = 0; i < length; ++i) {
    own_tail[i] =
        static_cast<char>(PeekByte(ProgramSegment(), static_cast<std::uint16_t>(0x81 + i)));
  }
  return {own_tail, length};
}

}  // namespace

int main() {
  // A .COM owns all memory; EXEC needs some back. 64 KiB is the program's
  // segment, stack included.
  DosCall(0x4A00, 0x1000, 0, nullptr);

  const std::string_view tail = OwnCommandTail();
  if (tail.find("LIST") != std::string_view::npos) {
    ListDirectories(NumberIn(tail));
    return 0;
  }

  // The results go to the driver's own standard output, kept apart from
  // the handle 1 that each run redirects.
  results_file = DosCall(0x4500, 1, 0, nullptr);
  int size = ReadWholeFile("D:\\EXAMPLE.RA", example_schedule, sizeof example_schedule);
  example_schedule_size = static_cast<std::uint16_t>(size < 0 ? 0 : size);
  size = ReadWholeFile("D:\\EXAMPLE.TXT", example_listing, sizeof example_listing);
  example_listing_size = static_cast<std::uint16_t>(size < 0 ? 0 : size);
  size = ReadWholeFile("D:\\EXAMPLE.WRT", example_device_writes, sizeof example_device_writes);
  example_device_writes_size = static_cast<std::uint16_t>(size < 0 ? 0 : size);
  if (example_schedule_size == 0 || example_listing_size == 0 || example_device_writes_size == 0) {
    Report("FAIL: D:\\EXAMPLE.RA, D:\\EXAMPLE.TXT or D:\\EXAMPLE.WRT is missing");
    return 1;
  }
  RunEveryCase();
  DosCall(0x3E00, results_file, 0, nullptr);
  return checks_failed == 0 ? 0 : 1;
}
