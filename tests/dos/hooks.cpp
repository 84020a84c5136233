// The handlers run on the program's stack with its DS, so they reach their
// records through CS, save what they use and leave every other register
// as the caller had it.
#include "hooks.h"

extern "C" {
volatile std::uint16_t dostest_call_counts[256];
volatile std::uint8_t dostest_fault_function;
volatile std::uint16_t dostest_fault_at;
volatile std::uint16_t dostest_fault_seen;
volatile Fault dostest_fault_kind;
volatile std::uint16_t dostest_fault_value;
volatile std::uint8_t dostest_break_at_first_character;
volatile std::uint8_t dostest_device_error_answer;
volatile std::uint16_t dostest_attributes_given = 0xFFFF;
platform::dos::FarAddress dostest_previous_dos;
platform::dos::FarAddress dostest_previous_video;
}

// An abort ends the program through DOS's own function 4Ch, as DOS ends it
// on "abort". A failed call returns like DOS: IRET with the carry flag set in the
// flags it pops. Device errors are raised the way DOS raises them: INT 24h
// with the error number in DI and AH saying a disk read where fail is
// allowed; the handler's answer must be "fail" (3), and the call then
// fails with error 83. An open of a read-only file fails only when AL's
// access bits (0 to 2) ask for more than reading. Attributes asked for
// are answered from the fault's number, without DOS (DOSBox keeps none of
// a host directory's files), and the first attributes given are recorded.
asm(R"(
  .section .text.dostest_hooks,"ax",@progbits
  .globl dostest_dos_hook
dostest_dos_hook:
  pushw %bx
  movzbw %ah, %bx
  shlw $1, %bx
  incw %cs:dostest_call_counts(%bx)
  popw %bx
  cmpw $0x4301, %ax
  jne 11f
  cmpw $0xFFFF, %cs:dostest_attributes_given
  jne 11f
  movw %cx, %cs:dostest_attributes_given
11:
  cmpb %cs:dostest_fault_function, %ah
  jne 9f
  incw %cs:dostest_fault_seen
  pushw %ax
  movw %cs:dostest_fault_seen, %ax
  cmpw %cs:dostest_fault_at, %ax
  popw %ax
  jne 9f
  cmpb $1, %cs:dostest_fault_kind
  je 1f
  cmpb $2, %cs:dostest_fault_kind
  je 2f
  cmpb $3, %cs:dostest_fault_kind
  je 3f
  cmpb $4, %cs:dostest_fault_kind
  je 4f
  cmpb $5, %cs:dostest_fault_kind
  je 5f
  cmpb $6, %cs:dostest_fault_kind
  je 6f
  cmpb $7, %cs:dostest_fault_kind
  je 10f
  cmpb $8, %cs:dostest_fault_kind
  je 12f
  jmp 9f
1:
  movw %cs:dostest_fault_value, %ax
  jmp 8f
2:
  pushw %di
  movw %cs:dostest_fault_value, %di
  movw $0x3802, %ax
  int $0x24
  popw %di
  movb %al, %cs:dostest_device_error_answer
  cmpb $3, %al
  jne 7f
  movw $83, %ax
  jmp 8f
7:
  movw $0xFFFF, %ax
  jmp 8f
3:
  shrw $1, %cx
  jmp 9f
4:
  int $0x23
  jmp 9f
5:
  int $0x1b
  jmp 9f
6:
  pushw %di
  movw %cs:dostest_fault_value, %di
  movw $0x3002, %ax
  int $0x24
  popw %di
  movb %al, %cs:dostest_device_error_answer
  movw $0x4C00, %ax
  jmp 9f
10:
  testb $0x07, %al
  jz 9f
  movw %cs:dostest_fault_value, %ax
  jmp 8f
12:
  movw %cs:dostest_fault_value, %cx
  pushw %bp
  movw %sp, %bp
  andw $0xFFFE, 6(%bp)
  popw %bp
  iretw
8:
  pushw %bp
  movw %sp, %bp
  orw $1, 6(%bp)
  popw %bp
  iretw
9:
  ljmpw *%cs:dostest_previous_dos

  .globl dostest_video_hook
dostest_video_hook:
  cmpb $0x09, %ah
  jne 1f
  cmpb $0, %cs:dostest_break_at_first_character
  je 1f
  movb $0, %cs:dostest_break_at_first_character
  int $0x1b
1:
  ljmpw *%cs:dostest_previous_video
)");
