// What DOSTEST's cases are written with: a run of QUORVEL.COM through EXEC
// as COMMAND.COM would make it, with a fault injected on request, and the
// checks of what the run leaves: its status, its standard output, the
// screen, the keyboard buffer and the interrupt vectors. A failed check
// writes one line to the driver's results; nothing stops a case.
#pragma once

#include <cstdint>
#include <string_view>

#include "hooks.h"

namespace dostest {

inline constexpr std::string_view kBanner =
    "Quorvel v" QUORVEL_VERSION " - prints the host system's event schedule as a text table";
inline constexpr std::uint16_t kRecordSize = 19;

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
unsigned NumberIn(std::string_view text);

// ---------------------------------------------------------------- the driver

// A .COM owns all memory; EXEC needs some back. Keeps the driver's own
// 64 KiB segment, its stack included.
void KeepOwnSegmentOnly();

// The results go to the driver's own standard output, a copy of handle 1
// taken before any run redirects it.
void OpenResults();
void CloseResults();

// One line of the results.
void Report(std::string_view line);

// The line that ends the results: the cases, the checks and the failures.
void ReportTotals();

// Whether every check so far held: the driver's exit status.
bool EveryCheckHeld();

// ---------------------------------------------------------------- the example

// Reads D:\EXAMPLE.RA, D:\EXAMPLE.TXT and D:\EXAMPLE.WRT (copies of
// examples/events.ra, its listing and device-write-sizes.txt); false when
// one is missing or empty.
bool ReadExample();

std::string_view ExampleSchedule();
std::string_view ExampleListing();

// The heading line and the rule line, with their line ends.
std::string_view ListingHead();

// The example's writes to a character device: one per line above the rows
// and one per cell with characters (a line of EXAMPLE.WRT each).
unsigned ExampleDeviceWrites();

// ---------------------------------------------------------------- one run

enum class Output : std::uint8_t { kFile, kNul, kCon, kClosed };

struct Run {
  // Environment entries, "NAME=value", in the block passed to EXEC.
  std::string_view environment[3] = {};
  std::string_view tail = "";
  // The current directory during the run; C:\ when empty.
  std::string_view directory = "";
  // kFile is OUT.TXT in the case's directory.
  Output output = Output::kFile;
  // The `fault_at`th call (from 1) of INT 21h function `fault_function`
  // gets `fault`, with `fault_value` as its error number (hooks.h).
  Fault fault = Fault::kNone;
  std::uint8_t fault_function = 0;
  std::uint16_t fault_at = 0;
  std::uint16_t fault_value = 0;
  // Ctrl-Break at the first character the video BIOS is asked to write.
  bool break_before_banner = false;
  // The size of the memory block DOS gives the program, in paragraphs;
  // 0 for all that is free. Its stack area is filled with a pattern
  // first, so that the deepest use can be read after the run.
  std::uint16_t memory_paragraphs = 0;
};

struct Outcome {
  bool started = false;
  std::uint8_t status = 0;
  std::uint8_t termination = 0;  // AH of function 4Dh: 0 is a normal end
  // The start of OUT.TXT, when standard output went there.
  char output[1024];
  int output_size = 0;
  // The program's INT 21h calls, per AH value.
  std::uint16_t calls[256];
  // INT 1Bh, 23h and 24h were after the run as before it.
  bool vectors_kept = false;
  // With a block of a given size: the bytes below its end that the run
  // changed, which is the stack it took (its own and the interrupts').
  std::uint16_t stack_used = 0;
};

// Runs the program once. The outcome stays until the next run.
const Outcome& RunProgram(const Run& run);

// The program run with RA naming the case's directory and nothing else in
// its environment, as most cases run it.
const Outcome& RunInDirectory(const Text& directory, Run run);

std::string_view OutputOf(const Outcome& run);

// Runs the program as a shell would, without the driver's handlers, with
// standard output on `output_path`; answers its exit status.
std::uint8_t RunWithOutputTo(const Run& run, const Text& output_path);

// ---------------------------------------------------------------- the cases

// Starts a case: its name, which failed checks report, and a directory of
// its own, C:\Cnn, which holds the example schedule as EVENTS.RA unless
// `schedule` says otherwise (`copies` times over).
Text StartCase(const char* name);
Text StartCase(const char* name, std::string_view schedule, unsigned copies = 1);

// A case whose directory is left empty.
Text StartCaseWithoutSchedule(const char* name);

// The file standard output goes to in the current case: OUT.TXT in its
// directory.
Text CaseOutputPath();

// "NAME=value" and then `suffix`.
Text Entry(std::string_view name, const Text& value, std::string_view suffix = "");

void MakeDirectory(const Text& path);

// A new file of `bytes`, `copies` times over; false when it cannot be made.
bool CreateFileWith(const Text& path, std::string_view bytes, unsigned copies = 1);

// The file's size; FFFFFFFFh when it cannot be opened.
std::uint32_t FileSize(const char* path);

// ---------------------------------------------------------------- checks

void Check(bool held, std::string_view what);
void CheckNumber(unsigned actual, unsigned expected, std::string_view what);

// Every run: it started, ended normally with `status`, and left the
// vectors it took over as they were.
void CheckRun(const Outcome& run, unsigned status);

void CheckOutput(const Outcome& run, std::string_view expected);

// `prefix` and then the fatal I/O report with `code`, at any location.
void CheckReportAfter(const Outcome& run, std::string_view prefix, unsigned code);

// Exactly `prefix` and then `report`.
void CheckOutputAndReport(const Outcome& run, std::string_view prefix, std::string_view report);

// The listing of a schedule of `copies` examples, whole: the example's
// heading and rule, and its rows `copies` times, read from the case's
// OUT.TXT, which may be larger than an outcome's output.
void CheckExampleListedTimes(unsigned copies);

// ---------------------------------------------------------------- the screen

inline constexpr std::uint16_t kColourText = 0xB800;
inline constexpr std::uint16_t kMonochromeText = 0xB000;
inline constexpr std::uint8_t kMonochromeMode = 7;

// Through the video BIOS, as a user's program before the run would.
void SetMode(std::uint8_t mode);
void SetCursor(std::uint8_t row, std::uint8_t column);
std::uint8_t CurrentMode();

// A word of memory, such as a cell of video memory (character, attribute).
void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);

// Every cell of a colour text screen 25 lines high.
void FillScreen(char character, std::uint8_t attribute);

void CheckCursor(std::uint8_t row, std::uint8_t column);

// `text` on `row` from `column`, every cell in `attribute`.
void CheckCells(std::uint8_t row, std::uint8_t column, std::string_view text,
                std::uint8_t attribute);

// Blanks on `row` from column `from` up to `to`, in `attribute`.
void CheckBlank(std::uint8_t row, std::uint8_t from, std::uint8_t to, std::uint8_t attribute);

// Each line of `lines` (CR LF at its end) on a row of its own from `row`,
// from the left edge, in grey on black, as DOS writes standard output on
// CON after mode 3 is set.
void CheckLinesOnScreen(std::uint8_t row, std::string_view lines);

// ---------------------------------------------------------------- the keyboard

// A key typed ahead: scan code and character, into the BIOS's buffer.
void PutKey(std::uint16_t key);
bool KeyWaiting();
void EmptyKeyboard();

}  // namespace dostest
