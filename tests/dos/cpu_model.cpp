// The 8086 decoder and the model of the start-up checks' CPUs.
#include "dos/cpu_model.h"

#include <algorithm>
#include <sstream>

namespace quorvel_dos_test {
namespace {

// Bytes a ModR/M byte and its displacement take, 16-bit addressing.
std::uint16_t ModRmLength(std::uint8_t modrm) {
  const int mod = modrm >> 6;
  const int rm = modrm & 7;
  if (mod == 3) return 1;
  if (mod == 1) return 2;
  if (mod == 2 || rm == 6) return 3;
  return 1;
}

// How an opcode's instruction goes on after it, as far as its length and
// the flow of control go.
enum class Form : std::uint8_t {
  kNot8086,
  kBare,          // nothing follows
  kImm8,          // a byte
  kImm16,         // a word (an immediate or a fixed offset)
  kModRm,         // a ModR/M byte and its displacement
  kModRmImm8,     // those, then a byte
  kModRmImm16,    // those, then a word
  kModRmSegment,  // MOV to or from ES, CS, SS or DS: REG 0 to 3 only
  kModRmRegZero,  // POP r/m: REG 0 only
  kModRmRegZeroImm8,
  kModRmRegZeroImm16,
  kShift,       // by 1 or by CL: REG 6 is undocumented
  kGroup3Byte,  // TEST (with a byte), NOT, NEG, MUL, IMUL, DIV, IDIV
  kGroup3Word,  // the same with a word
  kGroup4,      // INC, DEC of a byte: REG 0 and 1 only
  kGroup5,      // INC, DEC, CALL, CALL far, JMP, JMP far, PUSH: not REG 7
  kBranch8,     // Jcc, LOOP, JCXZ
  kJump8,
  kCall16,
  kJump16,
  kFar,  // CALL far: the callee returns
  kJumpFar,
  kReturn,
  kReturnImm16,
  kInterrupt,
};

struct OpcodeRange {
  std::uint8_t first;
  std::uint8_t last;
  Form form;
};

// The 8086's one-byte opcodes from 40h up. What is missing is not 8086:
// 60h to 6Fh (the 186's PUSHA, POPA, BOUND, PUSH and IMUL with an
// immediate, INS, OUTS; the 286's ARPL; the 386's FS, GS and size
// prefixes), C0h, C1h, C8h, C9h (the 186's shifts by an immediate, ENTER,
// LEAVE), D6h (undocumented), D8h to DFh (the 8087's escapes), F1h. The
// prefixes (F0h, F2h, F3h and the four segments) are taken before.
constexpr OpcodeRange kOpcodesFrom40h[] = {
    {0x40, 0x5F, Form::kBare},
    {0x70, 0x7F, Form::kBranch8},
    {0x80, 0x80, Form::kModRmImm8},
    {0x81, 0x81, Form::kModRmImm16},
    {0x82, 0x83, Form::kModRmImm8},
    {0x84, 0x8B, Form::kModRm},
    {0x8C, 0x8C, Form::kModRmSegment},
    {0x8D, 0x8D, Form::kModRm},
    {0x8E, 0x8E, Form::kModRmSegment},
    {0x8F, 0x8F, Form::kModRmRegZero},
    {0x90, 0x99, Form::kBare},
    {0x9A, 0x9A, Form::kFar},
    {0x9B, 0x9F, Form::kBare},
    {0xA0, 0xA3, Form::kImm16},
    {0xA4, 0xA7, Form::kBare},
    {0xA8, 0xA8, Form::kImm8},
    {0xA9, 0xA9, Form::kImm16},
    {0xAA, 0xAF, Form::kBare},
    {0xB0, 0xB7, Form::kImm8},
    {0xB8, 0xBF, Form::kImm16},
    {0xC2, 0xC2, Form::kReturnImm16},
    {0xC3, 0xC3, Form::kReturn},
    {0xC4, 0xC5, Form::kModRm},
    {0xC6, 0xC6, Form::kModRmRegZeroImm8},
    {0xC7, 0xC7, Form::kModRmRegZeroImm16},
    {0xCA, 0xCA, Form::kReturnImm16},
    {0xCB, 0xCB, Form::kReturn},
    {0xCC, 0xCC, Form::kBare},
    {0xCD, 0xCD, Form::kInterrupt},
    {0xCE, 0xCE, Form::kBare},
    {0xCF, 0xCF, Form::kReturn},
    {0xD0, 0xD3, Form::kShift},
    {0xD4, 0xD5, Form::kImm8},
    {0xD7, 0xD7, Form::kBare},
    {0xE0, 0xE3, Form::kBranch8},
    {0xE4, 0xE7, Form::kImm8},
    {0xE8, 0xE8, Form::kCall16},
    {0xE9, 0xE9, Form::kJump16},
    {0xEA, 0xEA, Form::kJumpFar},
    {0xEB, 0xEB, Form::kJump8},
    {0xEC, 0xEF, Form::kBare},
    {0xF4, 0xF5, Form::kBare},
    {0xF6, 0xF6, Form::kGroup3Byte},
    {0xF7, 0xF7, Form::kGroup3Word},
    {0xF8, 0xFD, Form::kBare},
    {0xFE, 0xFE, Form::kGroup4},
    {0xFF, 0xFF, Form::kGroup5},
};

// 00h to 3Fh: eight ALU operations of six forms each, then a segment's
// PUSH, POP or prefix or a decimal adjustment; 0Fh is POP CS on the 8086
// alone, and the two-byte opcodes of the 286 and 386.
Form FormOf(std::uint8_t opcode) {
  if (opcode < 0x40) {
    if (opcode == 0x0F) return Form::kNot8086;
    constexpr Form kAluForms[8] = {Form::kModRm, Form::kModRm, Form::kModRm, Form::kModRm,
                                   Form::kImm8,  Form::kImm16, Form::kBare,  Form::kBare};
    return kAluForms[opcode & 7];
  }
  for (const OpcodeRange& range : kOpcodesFrom40h) {
    if (opcode >= range.first && opcode <= range.last) return range.form;
  }
  return Form::kNot8086;
}

std::int32_t SignedByte(std::uint8_t byte) { return byte < 0x80 ? byte : byte - 0x100; }

bool IsPrefix(std::uint8_t byte) {
  return byte == 0xF0 || byte == 0xF2 || byte == 0xF3 || byte == 0x26 || byte == 0x2E ||
         byte == 0x36 || byte == 0x3E;
}

}  // namespace

// Decodes the instruction at `at` as an 8086 would; anything the 8086 does
// not have is not 8086.
Instruction Decode(const std::vector<std::uint8_t>& image, std::uint16_t at) {
  auto byte = [&](std::uint32_t offset) -> std::uint8_t {
    const std::uint32_t index = at - kLoadOffset + offset;
    return index < image.size() ? image[index] : 0;
  };
  std::uint16_t length = 0;
  while (length < 15 && IsPrefix(byte(length))) ++length;
  const std::uint8_t opcode = byte(length++);
  const std::uint8_t modrm = byte(length);
  const int reg = (modrm >> 3) & 7;
  const std::uint16_t modrm_length = ModRmLength(modrm);

  Instruction instruction;
  instruction.is_8086 = true;
  std::int32_t displacement = 0;
  std::uint16_t operands = 0;
  switch (FormOf(opcode)) {
    case Form::kNot8086: instruction.is_8086 = false; break;
    case Form::kBare: break;
    case Form::kImm8: operands = 1; break;
    case Form::kImm16: operands = 2; break;
    case Form::kModRm: operands = modrm_length; break;
    case Form::kModRmImm8: operands = static_cast<std::uint16_t>(modrm_length + 1); break;
    case Form::kModRmImm16: operands = static_cast<std::uint16_t>(modrm_length + 2); break;
    case Form::kModRmSegment:
      instruction.is_8086 = reg < 4;
      operands = modrm_length;
      break;
    case Form::kModRmRegZero:
      instruction.is_8086 = reg == 0;
      operands = modrm_length;
      break;
    case Form::kModRmRegZeroImm8:
      instruction.is_8086 = reg == 0;
      operands = static_cast<std::uint16_t>(modrm_length + 1);
      break;
    case Form::kModRmRegZeroImm16:
      instruction.is_8086 = reg == 0;
      operands = static_cast<std::uint16_t>(modrm_length + 2);
      break;
    case Form::kShift:
      instruction.is_8086 = reg != 6;
      operands = modrm_length;
      break;
    case Form::kGroup3Byte:
      instruction.is_8086 = reg != 1;
      operands = static_cast<std::uint16_t>(modrm_length + (reg == 0 ? 1 : 0));
      break;
    case Form::kGroup3Word:
      instruction.is_8086 = reg != 1;
      operands = static_cast<std::uint16_t>(modrm_length + (reg == 0 ? 2 : 0));
      break;
    case Form::kGroup4:
      instruction.is_8086 = reg < 2;
      operands = modrm_length;
      break;
    case Form::kGroup5:
      instruction.is_8086 = reg < 7;
      operands = modrm_length;
      if (reg >= 2 && reg <= 5) instruction.flow = Flow::kNotFollowed;
      break;
    case Form::kBranch8:
      operands = 1;
      displacement = SignedByte(byte(length));
      instruction.flow = Flow::kBranch;
      break;
    case Form::kJump8:
      operands = 1;
      displacement = SignedByte(byte(length));
      instruction.flow = Flow::kJump;
      break;
    case Form::kCall16:
      operands = 2;
      displacement = static_cast<std::int16_t>(byte(length) | byte(length + 1) << 8);
      instruction.flow = Flow::kBranch;
      break;
    case Form::kJump16:
      operands = 2;
      displacement = static_cast<std::int16_t>(byte(length) | byte(length + 1) << 8);
      instruction.flow = Flow::kJump;
      break;
    case Form::kFar: operands = 4; break;
    case Form::kJumpFar:
      operands = 4;
      instruction.flow = Flow::kNotFollowed;
      break;
    case Form::kReturn: instruction.flow = Flow::kNotFollowed; break;
    case Form::kReturnImm16:
      operands = 2;
      instruction.flow = Flow::kNotFollowed;
      break;
    case Form::kInterrupt:
      operands = 1;
      if (byte(length) == 0x20) instruction.flow = Flow::kEnd;
      break;
  }
  if (!instruction.is_8086) return instruction;
  instruction.length = static_cast<std::uint16_t>(length + operands);
  instruction.target = static_cast<std::uint16_t>(at + instruction.length + displacement);
  return instruction;
}

namespace {

// POPF as each CPU keeps the bits, in real mode: the 8086 (and 8088 and
// 80186) holds bits 12 to 15 at 1, the 286 holds them at 0, the 386 holds
// only bit 15 at 0. Bit 1 always reads 1, bits 3 and 5 always 0.
std::uint16_t FlagsAfterPopf(Cpu cpu, std::uint16_t value) {
  const auto kept = static_cast<std::uint16_t>((value & 0x0FD5) | 0x0002);
  switch (cpu) {
    case Cpu::k8086: return static_cast<std::uint16_t>(kept | 0xF000);
    case Cpu::k286: return kept;
    case Cpu::k386: return static_cast<std::uint16_t>(kept | (value & 0x7000));
  }
  return kept;
}

constexpr std::uint16_t kCarry = 0x0001;
constexpr std::uint16_t kZero = 0x0040;

}  // namespace

Ending RunChecks(const Program& program, const Machine& machine) {
  constexpr std::uint16_t kSegment = 0x1000;
  std::vector<std::uint8_t> memory(0x10000, 0);
  std::copy(program.image.begin(), program.image.end(), memory.begin() + kLoadOffset);
  const auto psp_end = static_cast<std::uint16_t>(kSegment + machine.memory_paragraphs);
  memory[2] = static_cast<std::uint8_t>(psp_end);
  memory[3] = static_cast<std::uint8_t>(psp_end >> 8);

  std::uint16_t registers[8] = {};  // AX CX DX BX SP BP SI DI, in encoding order
  registers[4] = machine.initial_sp;
  const std::uint16_t initial_flags = machine.cpu == Cpu::k8086 ? 0xF202 : 0x0202;
  std::uint16_t flags = initial_flags;
  auto byte_register = [&](int index) -> std::uint8_t {
    const std::uint16_t word = registers[index & 3];
    return static_cast<std::uint8_t>(index < 4 ? word : word >> 8);
  };
  auto set_byte_register = [&](int index, std::uint8_t value) {
    std::uint16_t& word = registers[index & 3];
    word = index < 4 ? static_cast<std::uint16_t>((word & 0xFF00) | value)
                     : static_cast<std::uint16_t>((word & 0x00FF) | value << 8);
  };
  auto push = [&](std::uint16_t value) {
    registers[4] = static_cast<std::uint16_t>(registers[4] - 2);
    memory[registers[4]] = static_cast<std::uint8_t>(value);
    memory[static_cast<std::uint16_t>(registers[4] + 1)] = static_cast<std::uint8_t>(value >> 8);
  };
  auto pop = [&]() {
    const auto value = static_cast<std::uint16_t>(
        memory[registers[4]] | memory[static_cast<std::uint16_t>(registers[4] + 1)] << 8);
    registers[4] = static_cast<std::uint16_t>(registers[4] + 2);
    return value;
  };
  auto word_at = [&](std::uint16_t at) {
    return static_cast<std::uint16_t>(memory[at] | memory[static_cast<std::uint16_t>(at + 1)] << 8);
  };
  // ZF and CF as CMP, SUB, AND, OR and TEST leave them.
  auto set_flags = [&](std::uint32_t result, bool carry) {
    flags = static_cast<std::uint16_t>(flags & ~(kCarry | kZero));
    if ((result & 0xFFFF) == 0) flags |= kZero;
    if (carry) flags |= kCarry;
  };

  Ending ending;
  std::uint16_t ip = kLoadOffset;
  for (int steps = 0; steps < 1000; ++steps) {
    if (ip == program.program_start) {
      ending.reached_program = true;
      ending.flags = flags;
      ending.sp = registers[4];
      return ending;
    }
    const std::uint8_t opcode = memory[ip];
    const std::uint8_t modrm = memory[static_cast<std::uint16_t>(ip + 1)];
    const std::uint16_t immediate = word_at(static_cast<std::uint16_t>(ip + 1));
    const int reg = (modrm >> 3) & 7;
    const int rm = modrm & 7;
    auto jump_if = [&](bool taken) {
      const auto displacement =
          static_cast<std::int8_t>(memory[static_cast<std::uint16_t>(ip + 1)]);
      ip = static_cast<std::uint16_t>(ip + 2 + (taken ? displacement : 0));
    };
    if (opcode == 0x9C) {  // PUSHF
      push(flags);
      ++ip;
    } else if (opcode == 0x9D) {  // POPF
      flags = FlagsAfterPopf(machine.cpu, pop());
      ++ip;
    } else if (opcode >= 0x50 && opcode <= 0x57) {
      push(registers[opcode - 0x50]);
      ++ip;
    } else if (opcode >= 0x58 && opcode <= 0x5F) {
      registers[opcode - 0x58] = pop();
      ++ip;
    } else if (opcode == 0x89 && modrm >= 0xC0) {  // MOV r16, r16
      registers[rm] = registers[reg];
      ip = static_cast<std::uint16_t>(ip + 2);
    } else if (opcode == 0x88 && modrm >= 0xC0) {  // MOV r8, r8
      set_byte_register(rm, byte_register(reg));
      ip = static_cast<std::uint16_t>(ip + 2);
    } else if (opcode == 0x86 && modrm >= 0xC0) {  // XCHG r8, r8
      const std::uint8_t value = byte_register(rm);
      set_byte_register(rm, byte_register(reg));
      set_byte_register(reg, value);
      ip = static_cast<std::uint16_t>(ip + 2);
    } else if (opcode == 0x25 || opcode == 0x0D || opcode == 0xA9) {  // AND, OR, TEST AX, imm16
      const std::uint16_t result =
          opcode == 0x0D ? registers[0] | immediate : registers[0] & immediate;
      if (opcode != 0xA9) registers[0] = result;
      set_flags(result, false);
      ip = static_cast<std::uint16_t>(ip + 3);
    } else if (opcode == 0x3D) {  // CMP AX, imm16
      set_flags(registers[0] - immediate, registers[0] < immediate);
      ip = static_cast<std::uint16_t>(ip + 3);
    } else if (opcode == 0x81 && modrm >= 0xC0 && reg == 7) {  // CMP r16, imm16
      const std::uint16_t value = word_at(static_cast<std::uint16_t>(ip + 2));
      set_flags(registers[rm] - value, registers[rm] < value);
      ip = static_cast<std::uint16_t>(ip + 4);
    } else if (opcode == 0x39 && modrm >= 0xC0) {  // CMP r16, r16
      set_flags(registers[rm] - registers[reg], registers[rm] < registers[reg]);
      ip = static_cast<std::uint16_t>(ip + 2);
    } else if (opcode == 0x29 && modrm >= 0xC0) {  // SUB r16, r16
      const std::uint16_t before = registers[rm];
      registers[rm] = static_cast<std::uint16_t>(before - registers[reg]);
      set_flags(registers[rm], before < registers[reg]);
      ip = static_cast<std::uint16_t>(ip + 2);
    } else if (opcode == 0xD3 && modrm >= 0xC0 && reg == 4) {  // SHL r16, CL
      registers[rm] = static_cast<std::uint16_t>(registers[rm] << (registers[1] & 0xFF));
      ip = static_cast<std::uint16_t>(ip + 2);
    } else if (opcode == 0x8C && modrm >= 0xC0 && reg == 1) {  // MOV r16, CS
      registers[rm] = kSegment;
      ip = static_cast<std::uint16_t>(ip + 2);
    } else if (opcode == 0xA1) {  // MOV AX, [offset]
      registers[0] = word_at(immediate);
      ip = static_cast<std::uint16_t>(ip + 3);
    } else if (opcode >= 0xB8 && opcode <= 0xBF) {
      registers[opcode - 0xB8] = immediate;
      ip = static_cast<std::uint16_t>(ip + 3);
    } else if (opcode >= 0xB0 && opcode <= 0xB7) {
      set_byte_register(opcode - 0xB0, memory[static_cast<std::uint16_t>(ip + 1)]);
      ip = static_cast<std::uint16_t>(ip + 2);
    } else if (opcode == 0x74) {
      jump_if((flags & kZero) != 0);
    } else if (opcode == 0x72) {
      jump_if((flags & kCarry) != 0);
    } else if (opcode == 0x73) {
      jump_if((flags & kCarry) == 0);
    } else if (opcode == 0x76) {
      jump_if((flags & (kCarry | kZero)) != 0);
    } else if (opcode == 0xEB) {
      jump_if(true);
    } else if (opcode == 0xE9) {
      ip = static_cast<std::uint16_t>(ip + 3 + immediate);
    } else if (opcode == 0xCD && memory[static_cast<std::uint16_t>(ip + 1)] == 0x20) {
      ending.ended_without_status = true;
      return ending;
    } else if (opcode == 0xCD && memory[static_cast<std::uint16_t>(ip + 1)] == 0x21) {
      const std::uint8_t function = byte_register(4);
      if (function == 0x30) {
        registers[0] = machine.dos_version;
      } else if (function == 0x09) {
        for (std::uint16_t at = registers[2]; memory[at] != '$'; ++at)
          ending.message += static_cast<char>(memory[at]);
      } else if (function == 0x4C) {
        // DOS 1 has no AH=4Ch: it answers AL=0 to a call it does not know.
        if (machine.dos_version == kDos1Answer) {
          set_byte_register(0, 0);
        } else {
          ending.status = byte_register(0);
          return ending;
        }
      } else {
        ending.not_modelled = "INT 21h function " + std::to_string(function);
        return ending;
      }
      ip = static_cast<std::uint16_t>(ip + 2);
    } else {
      std::ostringstream what;
      what << "opcode " << std::hex << int{opcode} << " at " << ip;
      ending.not_modelled = what.str();
      return ending;
    }
  }
  ending.not_modelled = "a loop";
  return ending;
}

}  // namespace quorvel_dos_test
