// The console screen, through the video BIOS: the banner goes to the
// display whatever standard output is redirected to.
#include "platform/platform.h"

#include <cstdint>

#include "platform/dos/dos_calls.h"
#include "platform/dos/vectors.h"

namespace platform {

namespace {

constexpr std::uint16_t kBiosDataSegment = 0x40;
constexpr std::uint16_t kScreenColumnsOffset = 0x4A;  // word
constexpr std::uint16_t kScreenLastRowOffset = 0x84;  // byte, EGA and later
constexpr std::uint8_t kCgaAndMdaRows = 25;
constexpr std::uint8_t kColourTextMode = 3;
constexpr std::uint8_t kMonochromeTextMode = 7;
constexpr std::uint8_t kModeNumberBits = 0x7F;  // bit 7: the mode was set without clearing
constexpr std::uint8_t kBlinkBit = 0x80;

struct Screen {
  std::uint8_t page;
  std::uint8_t columns;
  std::uint8_t rows;
  std::uint8_t attribute;  // of the cell under the cursor at the start, without blinking
  std::uint8_t row;
  std::uint8_t column;
};

Screen screen;

bool IsTextMode(std::uint8_t mode) {
  return mode <= kColourTextMode || mode == kMonochromeTextMode;
}

void PlaceCursor() {
  dos::Registers registers;
  registers.ax = 0x0200;
  registers.bx = static_cast<std::uint16_t>(screen.page << 8);
  registers.dx = static_cast<std::uint16_t>(screen.row << 8 | screen.column);
  dos::CallVideoBios(&registers);
}

// Down one line; at the bottom the screen moves up instead, and the new
// last line is blank in the writer's colours.
void LineFeed() {
  if (screen.row + 1 < screen.rows) {
    ++screen.row;
    return;
  }
  dos::Registers registers;
  registers.ax = 0x0601;
  registers.bx = static_cast<std::uint16_t>(screen.attribute << 8);
  registers.cx = 0;
  registers.dx = static_cast<std::uint16_t>((screen.rows - 1) << 8 | (screen.columns - 1));
  dos::CallVideoBios(&registers);
}

void PutCharacter(char character) {
  dos::Registers registers;
  registers.ax = static_cast<std::uint16_t>(0x0900 | static_cast<std::uint8_t>(character));
  registers.bx = static_cast<std::uint16_t>(screen.page << 8 | screen.attribute);
  registers.cx = 1;
  dos::CallVideoBios(&registers);
  if (++screen.column < screen.columns) return;
  screen.column = 0;
  LineFeed();
}

}  // namespace

void OpenScreen() {
  dos::TakeOverScreenBreak();
  dos::Registers registers;
  registers.ax = 0x0F00;
  dos::CallVideoBios(&registers);
  if (!IsTextMode(static_cast<std::uint8_t>(registers.ax & kModeNumberBits))) {
    registers = {};
    registers.ax = kColourTextMode;
    dos::CallVideoBios(&registers);
    registers = {};
    registers.ax = 0x0F00;
    dos::CallVideoBios(&registers);
  }
  screen.page = static_cast<std::uint8_t>(registers.bx >> 8);

  // The BIOS data area has the size of every text mode, the 40-column ones
  // and more than 25 lines included. Before the EGA it had no line count.
  screen.columns = static_cast<std::uint8_t>(dos::PeekWord(kBiosDataSegment, kScreenColumnsOffset));
  const std::uint8_t last_row = dos::PeekByte(kBiosDataSegment, kScreenLastRowOffset);
  screen.rows = last_row == 0 ? kCgaAndMdaRows : static_cast<std::uint8_t>(last_row + 1);
  if (screen.columns == 0) screen.columns = static_cast<std::uint8_t>(registers.ax >> 8);

  registers = {};
  registers.ax = 0x0300;
  registers.bx = static_cast<std::uint16_t>(screen.page << 8);
  dos::CallVideoBios(&registers);
  screen.row = static_cast<std::uint8_t>(registers.dx >> 8);
  screen.column = static_cast<std::uint8_t>(registers.dx);
  if (screen.row >= screen.rows) screen.row = static_cast<std::uint8_t>(screen.rows - 1);
  if (screen.column >= screen.columns)
    screen.column = static_cast<std::uint8_t>(screen.columns - 1);

  registers = {};
  registers.ax = 0x0800;
  registers.bx = static_cast<std::uint16_t>(screen.page << 8);
  dos::CallVideoBios(&registers);
  screen.attribute = static_cast<std::uint8_t>((registers.ax >> 8) & ~kBlinkBit);
}

void WriteScreen(std::string_view text) {
  // CR and LF move the cursor; every other byte is a character of the code
  // page, shown as it is.
  for (const char character : text) {
    if (character == '\r') {
      screen.column = 0;
    } else if (character == '\n') {
      LineFeed();
    } else {
      PlaceCursor();
      PutCharacter(character);
    }
  }
  PlaceCursor();
}

bool TakeScreenBreak() {
  if (quorvel_screen_break_recorded == 0) return false;
  quorvel_screen_break_recorded = 0;
  return true;
}

void DiscardKeyboardInput() {
  // Straight from the BIOS: a DOS call would look for Ctrl-C itself.
  for (;;) {
    // Function 1 answers through the zero flag, set when no key waits.
    std::uint16_t function = 0x0100;
    bool empty;
    asm volatile("int $0x16" : "+a"(function), "=@ccz"(empty) : : "memory", "cc");
    if (empty) return;
    // Function 0 takes the key, Ctrl-Break's 0000h too.
    dos::Registers registers;
    registers.ax = 0x0000;
    dos::CallKeyboardBios(&registers);
  }
}

}  // namespace platform
