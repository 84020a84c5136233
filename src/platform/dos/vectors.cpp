// The program's own interrupt handlers. They run with DS and SS as DOS or
// the BIOS left them, so they reach their records through CS (a .COM's one
// segment) and touch nothing else: each only records what happened.
#include "platform/dos/vectors.h"

#include <cstdint>

extern "C" {
// Written by the handlers below, read by the program between calls.
volatile std::uint8_t quorvel_break_recorded = 0;
volatile std::uint8_t quorvel_screen_break_recorded = 0;
volatile std::uint8_t quorvel_device_error_recorded = 0;
volatile std::uint16_t quorvel_device_error_number = 0;

void quorvel_break_handler();
void quorvel_screen_break_handler();
void quorvel_device_error_handler();
}

// INT 23h: DOS calls it when it notices Ctrl-C during a call, with the
// registers of that call. IRET tells DOS to carry on with the call; the
// program ends with 255 at its next check.
// INT 1Bh: the BIOS calls it when Ctrl-Break is pressed. Not chaining to
// the previous handler keeps the request from DOS.
// INT 24h: DOS calls it on a device error, with the error number in the
// low byte of DI. AL = 3 answers "fail": the call then fails, and the user
// is never asked.
asm(R"(
  .section .text.quorvel_handlers,"ax",@progbits
  .globl quorvel_break_handler
quorvel_break_handler:
  movb $1, %cs:quorvel_break_recorded
  iretw
  .globl quorvel_screen_break_handler
quorvel_screen_break_handler:
  movb $1, %cs:quorvel_screen_break_recorded
  iretw
  .globl quorvel_device_error_handler
quorvel_device_error_handler:
  movw %di, %cs:quorvel_device_error_number
  movb $1, %cs:quorvel_device_error_recorded
  movb $3, %al
  iretw
)");

namespace platform::dos {

namespace {

constexpr std::uint8_t kScreenBreakVector = 0x1B;
constexpr std::uint8_t kBreakVector = 0x23;
constexpr std::uint8_t kDeviceErrorVector = 0x24;

constexpr std::uint16_t kDeviceErrorNumberBits = 0x1F;

struct TakenVector {
  std::uint8_t number;
  void (*handler)();
  FarAddress previous;
  bool taken;
};

TakenVector taken_vectors[] = {
    {kBreakVector, quorvel_break_handler, {}, false},
    {kDeviceErrorVector, quorvel_device_error_handler, {}, false},
    {kScreenBreakVector, quorvel_screen_break_handler, {}, false},
};

void TakeOver(TakenVector* vector) {
  if (vector->taken) return;
  vector->previous = GetVector(vector->number);
  vector->taken = true;
  SetVector(vector->number,
            {OffsetOf(reinterpret_cast<const void*>(vector->handler)), ProgramSegment()});
}

}  // namespace

void TakeOverBreakAndDeviceErrors() {
  TakeOver(&taken_vectors[0]);
  TakeOver(&taken_vectors[1]);
}

void TakeOverScreenBreak() { TakeOver(&taken_vectors[2]); }

void RestoreVectors() {
  for (TakenVector& vector : taken_vectors) {
    if (!vector.taken) continue;
    SetVector(vector.number, vector.previous);
    vector.taken = false;
  }
}

bool BreakRecorded() { return quorvel_break_recorded != 0; }

bool TakeScreenBreakRecord() {
  if (quorvel_screen_break_recorded == 0) return false;
  quorvel_screen_break_recorded = 0;
  return true;
}

IoCode CallDosForIo(Registers* registers) {
  quorvel_device_error_recorded = 0;
  CallDos(registers);
  if (!registers->carry) return kIoOk;
  if (quorvel_device_error_recorded != 0) {
    return static_cast<IoCode>(kIoDeviceErrorBase +
                               (quorvel_device_error_number & kDeviceErrorNumberBits));
  }
  return static_cast<IoCode>(registers->ax);
}

}  // namespace platform::dos
