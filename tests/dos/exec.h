// What the DOS test drivers (DOSTEST.COM, MKTEST.COM) share: a DOS call,
// starting a program with EXEC, and ending themselves.
#pragma once

#include <cstdint>

#include "platform/dos/dos_calls.h"

// INT 21h with AX, BX, CX and DX (an offset in the one segment) as given;
// AX after it, and in `*failed`, where given, whether the call failed.
std::uint16_t DosCall(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* dx,
                      bool* failed = nullptr);

// The parameter block of EXEC (AX=4B00h): words only, so without padding.
struct ExecBlock {
  std::uint16_t environment_segment;
  platform::dos::FarAddress tail;
  platform::dos::FarAddress first_fcb;
  platform::dos::FarAddress second_fcb;
};
static_assert(sizeof(ExecBlock) == 14);

// Runs `program` with `block`; afterwards dostest_exec_carry says whether
// EXEC failed, and dostest_exec_error with what.
void Exec(const char* program, const ExecBlock* block);

// Declarations only: exec.cpp defines them, for its assembly to reach by
// name.
// NOLINTBEGIN(bugprone-dynamic-static-initializers)
extern "C" {
extern std::uint8_t dostest_exec_carry;
extern std::uint16_t dostest_exec_error;
}
// NOLINTEND(bugprone-dynamic-static-initializers)
