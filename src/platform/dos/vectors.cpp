// The program's own interrupt handlers. They run with DS and SS as DOS or
// the BIOS left them, so they reach their records through CS (a .COM's one
// segment) and touch nothing else: each records what happened, and only
// the device error handler, when DOS is about to end the program, puts
// INT 1Bh back itself.
#include "platform/dos/vectors.h"

#include <cstdint>

#include "platform/dos/dos_calls.h"

extern "C" {
// The records vectors.h declares.
volatile std::uint8_t quorvel_break_recorded = 0;
volatile std::uint8_t quorvel_screen_break_recorded = 0;
volatile std::uint8_t quorvel_device_error_recorded = 0;
volatile std::uint16_t quorvel_device_error_number = 0;
// INT 1Bh as it was (offset, then segment), for the device error handler
// to put back when DOS is about to end the program itself. Recorded before
// the program's handler is installed, and marked taken only then.
volatile std::uint8_t quorvel_screen_break_taken = 0;
volatile std::uint16_t quorvel_screen_break_previous[2] = {};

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
// is never asked. Where DOS does not allow "fail" (bit 3 of AH clear), it
// would make it "abort" and end the program without coming back: the
// answer is then "abort" (2), after INT 1Bh has been put back straight into
// the vector table (DOS itself restores INT 23h and 24h), with interrupts
// off for the two words and the flags then restored as they were.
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
  testb $0x08, %ah
  jz 1f
  movb $3, %al
  iretw
1:
  cmpb $0, %cs:quorvel_screen_break_taken
  je 2f
  pushw %ds
  pushw %bx
  xorw %bx, %bx
  movw %bx, %ds
  pushfw
  cli
  movw %cs:quorvel_screen_break_previous, %bx
  movw %bx, 0x6C
  movw %cs:quorvel_screen_break_previous+2, %bx
  movw %bx, 0x6E
  popfw
  popw %bx
  popw %ds
  movb $0, %cs:quorvel_screen_break_taken
2:
  movb $2, %al
  iretw
)");

namespace platform::dos {

namespace {

constexpr std::uint8_t kScreenBreakVector = 0x1B;
constexpr std::uint8_t kBreakVector = 0x23;
constexpr std::uint8_t kDeviceErrorVector = 0x24;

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

// Records the vector as it is; Install then puts the program's handler in.
void Record(TakenVector* vector) {
  vector->previous = GetVector(vector->number);
  vector->taken = true;
}

void Install(const TakenVector& vector) {
  SetVector(vector.number,
            {OffsetOf(reinterpret_cast<const void*>(vector.handler)), ProgramSegment()});
}

void TakeOver(TakenVector* vector) {
  if (vector->taken) return;
  Record(vector);
  Install(*vector);
}

}  // namespace

void TakeOverBreakAndDeviceErrors() {
  TakeOver(&taken_vectors[0]);
  TakeOver(&taken_vectors[1]);
}

void TakeOverScreenBreak() {
  TakenVector& vector = taken_vectors[2];
  if (vector.taken) return;
  // A device error may come once the handler is in, and its handler then
  // puts this vector back: the vector is recorded for it first.
  Record(&vector);
  quorvel_screen_break_previous[0] = vector.previous.offset;
  quorvel_screen_break_previous[1] = vector.previous.segment;
  quorvel_screen_break_taken = 1;
  Install(vector);
}

void RestoreVectors() {
  quorvel_screen_break_taken = 0;
  for (TakenVector& vector : taken_vectors) {
    if (!vector.taken) continue;
    SetVector(vector.number, vector.previous);
    vector.taken = false;
  }
}

}  // namespace platform::dos
