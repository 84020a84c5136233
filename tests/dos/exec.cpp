// A DOS call, starting a program with EXEC, and the drivers' own end.
#include "exec.h"

extern "C" {
std::uint32_t dostest_saved_esp;
std::uint8_t dostest_exec_carry;
std::uint16_t dostest_exec_error;
}

std::uint16_t DosCall(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* dx,
                      bool* failed) {
  platform::dos::Registers registers;
  registers.ax = ax;
  registers.bx = bx;
  registers.cx = cx;
  registers.dx = platform::dos::OffsetOf(dx);
  platform::dos::CallDos(&registers);
  if (failed != nullptr) *failed = registers.carry;
  return registers.ax;
}

// EXEC keeps no register that the caller may count on, so the stack and
// the segment registers are put back from what was saved in the code
// segment.
void Exec(const char* program, const ExecBlock* block) {
  asm volatile(
      "pushal\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movl %%esp, %%cs:dostest_saved_esp\n\t"
      "movw $0x4B00, %%ax\n\t"
      "int $0x21\n\t"
      "movw %%cs, %%bx\n\t"
      "movw %%bx, %%ss\n\t"
      "movl %%cs:dostest_saved_esp, %%esp\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "setc %%cs:dostest_exec_carry\n\t"
      "movw %%ax, %%cs:dostest_exec_error\n\t"
      "popal"
      :
      : "d"(platform::dos::OffsetOf(program)), "b"(platform::dos::OffsetOf(block))
      : "memory", "cc");
}

// The start-up routine ends the process with main's status.
extern "C" [[noreturn]] void QuorvelEndAfterMain(int status) {
  platform::dos::Registers registers;
  registers.ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF));
  platform::dos::CallDos(&registers);
  __builtin_unreachable();
}
