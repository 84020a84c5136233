// The 8086 as the DOS program's start-up checks meet it: a decoder that
// tells the 8086's instructions from those of the later CPUs, and a model
// of how the 8086, the 286 (in real mode) and the 386 run the few
// instructions of the checks, FLAGS above all, with INT 21h answered as
// DOS would. DOSBox always runs a 386 or later, so this is where the older
// CPUs are shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel_dos_test {

constexpr std::uint16_t kLoadOffset = 0x100;  // where DOS puts a .COM image

// ------------------------------------------------------------ 8086 decoding

// What an instruction does to the flow of control, as far as following
// it goes.
enum class Flow : std::uint8_t {
  kNext,         // on to the next instruction
  kBranch,       // to `target` or on (Jcc, LOOP, JCXZ)
  kJump,         // to `target` alone
  kEnd,          // INT 20h: the program ends
  kNotFollowed,  // RET, IRET, far and indirect jumps: nowhere the bytes alone say
};

struct Instruction {
  bool is_8086 = false;
  std::uint16_t length = 0;
  Flow flow = Flow::kNext;
  std::uint16_t target = 0;
};

// Decodes the instruction at `at` as an 8086 would; anything the 8086 does
// not have is not 8086.
Instruction Decode(const std::vector<std::uint8_t>& image, std::uint16_t at);

// ------------------------------------------------------------ the program

// QUORVEL.COM's image, which DOS loads at kLoadOffset, and where in it the
// checks begin and hand over to the program.
struct Program {
  std::vector<std::uint8_t> image;
  std::uint16_t checks_start = 0;
  std::uint16_t program_start = 0;  // _start: where the checks hand over
};

// ------------------------------------------------------------ FLAGS model

enum class Cpu : std::uint8_t { k8086, k286, k386 };

// What DOS 1 leaves in AX after AH=30h, a call it does not have: AL=0,
// AH as it was.
constexpr std::uint16_t kDos1Answer = 0x3000;

struct Machine {
  Cpu cpu = Cpu::k386;
  std::uint16_t dos_version = 0x0005;   // AL major, AH minor, as AH=30h answers
  std::uint16_t memory_paragraphs = 0;  // PSP:2 less CS
  std::uint16_t initial_sp = 0xFFFE;
};

struct Ending {
  bool reached_program = false;
  std::string message;                // what AH=09h wrote
  int status = -1;                    // what AH=4Ch was given
  bool ended_without_status = false;  // INT 20h, after DOS 1 ignored AH=4Ch
  std::uint16_t flags = 0;
  std::uint16_t sp = 0;
  std::string not_modelled;  // an instruction the model does not know
};

// Runs the checks' instructions: only the ones they use, each as the CPU
// does it, with INT 21h answered as DOS would.
Ending RunChecks(const Program& program, const Machine& machine);

}  // namespace quorvel_dos_test
