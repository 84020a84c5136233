// MKTEST: runs a DOS program once (the record writer, or for the benchmark
// the listing), the way COMMAND.COM would, with its
// standard input, output and error each redirected to a file (DOS's
// COMMAND.COM cannot redirect handle 2), and one of its INT 21h calls
// failed on request through the DOS tests' hook (hooks.h). The case's
// files are NAME.OUT, NAME.ERR and NAME.ST (the exit status, in decimal,
// the attributes it gave a file first, in hexadecimal, and the BIOS clock
// ticks the run took, in decimal),
// in the current directory; the host checks them (writer_cases.cmake).
//   MKTEST NAME FUNCTION AT KIND VALUE INPUT PROGRAM [ARGUMENT]...
// FUNCTION (AH) and AT (the Nth call of it) in hexadecimal and decimal, 0
// for no fault; KIND and VALUE as Fault and its number; INPUT a file for
// standard input, or - for the console's.
#include <cstdint>
#include <string_view>

#include "exec.h"
#include "hooks.h"
#include "platform/dos/dos_calls.h"

namespace {

using platform::dos::CallDos;
using platform::dos::FarAddress;
using platform::dos::GetVector;
using platform::dos::OffsetOf;
using platform::dos::PeekByte;
using platform::dos::ProgramSegment;
using platform::dos::Registers;
using platform::dos::SetVector;

const char* program = nullptr;

char own_tail[128];
char* words[64];
int word_count = 0;

void SplitOwnTail() {
  const std::uint8_t length = PeekByte(ProgramSegment(), 0x80) & 0x7F;
  for (std::uint8_t i = 0; i < length; ++i) {
    own_tail[i] =
        static_cast<char>(PeekByte(ProgramSegment(), static_cast<std::uint16_t>(0x81 + i)));
  }
  own_tail[length] = '\0';
  for (std::uint8_t at = 0; at < length;) {
    if (own_tail[at] == ' ' || own_tail[at] == '\r') {
      own_tail[at++] = '\0';
      continue;
    }
    words[word_count++] = own_tail + at;
    while (at < length && own_tail[at] != ' ' && own_tail[at] != '\r') ++at;
  }
}

unsigned Number(const char* text, unsigned base) {
  unsigned number = 0;
  for (; *text != '\0'; ++text) {
    const char c = *text;
    const unsigned digit = c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0';
    number = number * base + digit;
  }
  return number;
}

char path[128];
const char* NameWith(const char* name, std::string_view extension) {
  std::size_t length = 0;
  while (name[length] != '\0') {
    path[length] = name[length];
    ++length;
  }
  for (const char c : extension) path[length++] = c;
  path[length] = '\0';
  return path;
}

// Handle `handle` from here on writes to, or reads from, `file`; returns
// a duplicate of what it was, to put back.
std::uint16_t Redirect(std::uint16_t handle, std::uint16_t file) {
  const std::uint16_t saved = DosCall(0x4500, handle, 0, nullptr);
  DosCall(0x4600, file, handle, nullptr);
  DosCall(0x3E00, file, 0, nullptr);
  return saved;
}

void PutBack(std::uint16_t handle, std::uint16_t saved) {
  DosCall(0x4600, saved, handle, nullptr);
  DosCall(0x3E00, saved, 0, nullptr);
}

char command_tail[128];
char empty_fcb[16 + 20];
ExecBlock exec_block;

}  // namespace

int main() {
  // A .COM owns all memory; EXEC needs some back.
  DosCall(0x4A00, 0x1000, 0, nullptr);
  SplitOwnTail();
  if (word_count < 7) return 2;
  const char* const name = words[0];
  program = words[6];

  std::size_t length = 0;
  for (int i = 7; i < word_count; ++i) {
    command_tail[1 + length++] = ' ';
    for (const char* c = words[i]; *c != '\0'; ++c) command_tail[1 + length++] = *c;
  }
  command_tail[0] = static_cast<char>(length);
  command_tail[1 + length] = '\r';
  const std::uint16_t segment = ProgramSegment();
  exec_block.environment_segment = 0;  // a copy of this program's
  exec_block.tail = {OffsetOf(command_tail), segment};
  exec_block.first_fcb = {OffsetOf(empty_fcb), segment};
  exec_block.second_fcb = {OffsetOf(empty_fcb), segment};

  const std::string_view input = words[5];
  std::uint16_t saved_input = 0xFFFF;
  if (input != "-") saved_input = Redirect(0, DosCall(0x3D00, 0, 0, words[5]));
  const std::uint16_t saved_output = Redirect(1, DosCall(0x3C00, 0, 0, NameWith(name, ".OUT")));
  const std::uint16_t saved_error = Redirect(2, DosCall(0x3C00, 0, 0, NameWith(name, ".ERR")));

  const FarAddress ctrl_c = GetVector(0x23);
  const FarAddress device_error = GetVector(0x24);
  dostest_fault_function = static_cast<std::uint8_t>(Number(words[1], 16));
  dostest_fault_at = static_cast<std::uint16_t>(Number(words[2], 10));
  dostest_fault_seen = 0;
  dostest_attributes_given = 0xFFFF;
  dostest_fault_kind = static_cast<Fault>(Number(words[3], 10));
  dostest_fault_value = static_cast<std::uint16_t>(Number(words[4], 10));
  dostest_previous_dos = GetVector(0x21);
  SetVector(0x21, {OffsetOf(reinterpret_cast<const void*>(dostest_dos_hook)), segment});
  // The BIOS's count of clock ticks since midnight, 18.2 a second.
  const std::uint16_t started = platform::dos::PeekWord(0x40, 0x6C);
  Exec(program, &exec_block);
  const std::uint16_t ticks =
      static_cast<std::uint16_t>(platform::dos::PeekWord(0x40, 0x6C) - started);
  SetVector(0x21, dostest_previous_dos);
  SetVector(0x23, ctrl_c);
  SetVector(0x24, device_error);

  PutBack(2, saved_error);
  PutBack(1, saved_output);
  if (saved_input != 0xFFFF) PutBack(0, saved_input);
  const std::uint8_t status = static_cast<std::uint8_t>(DosCall(0x4D00, 0, 0, nullptr));
  // The status, then the attributes given, in hexadecimal (FFFF: none).
  constexpr char kHex[] = "0123456789ABCDEF";
  const unsigned given = dostest_attributes_given;
  char digits[15] = {static_cast<char>('0' + status / 100),
                     static_cast<char>('0' + status / 10 % 10),
                     static_cast<char>('0' + status % 10),
                     ' ',
                     kHex[given >> 12 & 15],
                     kHex[given >> 8 & 15],
                     kHex[given >> 4 & 15],
                     kHex[given & 15],
                     ' ',
                     static_cast<char>('0' + ticks / 10000 % 10),
                     static_cast<char>('0' + ticks / 1000 % 10),
                     static_cast<char>('0' + ticks / 100 % 10),
                     static_cast<char>('0' + ticks / 10 % 10),
                     static_cast<char>('0' + ticks % 10),
                     '\n'};
  const std::uint16_t file = DosCall(0x3C00, 0, 0, NameWith(name, ".ST"));
  Registers registers;
  registers.ax = 0x4000;
  registers.bx = file;
  registers.cx = sizeof digits;
  registers.dx = OffsetOf(digits);
  CallDos(&registers);
  DosCall(0x3E00, file, 0, nullptr);
  return 0;
}
