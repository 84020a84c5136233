// The DOS program's start-up checks, from its bytes: DOSBox always runs a
// 386 or later, so what an older CPU does with them is shown here. Every
// instruction that can run before the checks have passed is decoded and
// must be one the 8086 has; and a model of how the 8086, the 286 (in real
// mode) and the 386 treat FLAGS runs those instructions and must take the
// refusal on the first two and reach the program on the third.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dos/cpu_model.h"

namespace {

using namespace quorvel_dos_test;

std::vector<std::uint8_t> ReadBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The symbols the linker's map gives a value: "0x00000175    _start".
std::map<std::string, std::uint32_t> ReadMap(const char* path) {
  std::ifstream file(path);
  std::map<std::string, std::uint32_t> symbols;
  const std::regex symbol_line(R"(^\s+0x([0-9a-fA-F]+)\s+([A-Za-z_][A-Za-z0-9_]*)(\s*=.*)?$)");
  for (std::string line; std::getline(file, line);) {
    std::smatch match;
    if (std::regex_match(line, match, symbol_line))
      symbols[match[2]] = static_cast<std::uint32_t>(std::stoul(match[1], nullptr, 16));
  }
  return symbols;
}

TEST(Decode8086, TellsTheInstructionsOfTheLaterCpusFromThe8086s) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool is_8086;
    std::uint16_t length;
  };
  const Case cases[] = {
      {{0x9C}, true, 1},                                // PUSHF
      {{0x25, 0xFF, 0x0F}, true, 3},                    // AND AX, 0FFFh
      {{0x81, 0xFC, 0xC4, 0x6E}, true, 4},              // CMP SP, 6EC4h
      {{0xA1, 0x02, 0x00}, true, 3},                    // MOV AX, [2]
      {{0x8C, 0xCB}, true, 2},                          // MOV BX, CS
      {{0xD3, 0xE0}, true, 2},                          // SHL AX, CL
      {{0x86, 0xE0}, true, 2},                          // XCHG AH, AL
      {{0x8B, 0x46, 0x04}, true, 3},                    // MOV AX, [BP+4]
      {{0x89, 0x1E, 0x34, 0x12}, true, 4},              // MOV [1234h], BX
      {{0x2E, 0xC6, 0x06, 0x00, 0x01, 0x01}, true, 6},  // MOV BYTE CS:[100h], 1
      {{0x66, 0x0F, 0xB7, 0xE4}, false, 0},             // MOVZX ESP, SP (386)
      {{0x0F, 0x84, 0x00, 0x00}, false, 0},             // JE rel16 (386)
      {{0xC1, 0xE0, 0x04}, false, 0},                   // SHL AX, 4 (186)
      {{0x6A, 0x00}, false, 0},                         // PUSH 0 (186)
      {{0x60}, false, 0},                               // PUSHA (186)
      {{0xC8, 0x04, 0x00, 0x00}, false, 0},             // ENTER (186)
      {{0x64, 0x8A, 0x07}, false, 0},                   // FS: (386)
      {{0x8E, 0xE0}, false, 0},                         // MOV FS, AX (386)
      {{0xD6}, false, 0},                               // SALC (undocumented)
      {{0xD9, 0xE8}, false, 0},                         // FLD1 (8087)
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.bytes));
    const Instruction instruction = Decode(test.bytes, kLoadOffset);
    EXPECT_EQ(instruction.is_8086, test.is_8086);
    if (test.is_8086) {
      EXPECT_EQ(instruction.length, test.length);
    }
  }
}

Program LoadProgram() {
  Program program;
  program.image = ReadBytes(QUORVEL_DOS_PROGRAM);
  const auto symbols = ReadMap(QUORVEL_DOS_MAP);
  if (symbols.count("quorvel_start_checks") != 0)
    program.checks_start = static_cast<std::uint16_t>(symbols.at("quorvel_start_checks"));
  if (symbols.count("_start") != 0)
    program.program_start = static_cast<std::uint16_t>(symbols.at("_start"));
  return program;
}

TEST(DosStartChecks, EveryInstructionBeforeTheProgramStartsIsAn8086One) {
  const Program program = LoadProgram();
  ASSERT_FALSE(program.image.empty()) << QUORVEL_DOS_PROGRAM;
  // DOS jumps to the image's first byte, so the checks must be there.
  ASSERT_EQ(program.checks_start, kLoadOffset);
  ASSERT_GT(program.program_start, kLoadOffset);

  // Every path from the first byte, each branch both ways, up to _start.
  std::set<std::uint16_t> seen;
  std::vector<std::uint16_t> to_visit = {kLoadOffset};
  unsigned decoded = 0;
  unsigned ends = 0;
  bool reaches_program = false;
  while (!to_visit.empty()) {
    const std::uint16_t at = to_visit.back();
    to_visit.pop_back();
    if (at == program.program_start) {
      reaches_program = true;
      continue;
    }
    if (!seen.insert(at).second) continue;
    ASSERT_GE(at, kLoadOffset);
    ASSERT_LT(at, program.program_start) << "a path leaves the checks other than at _start";
    const Instruction instruction = Decode(program.image, at);
    ASSERT_TRUE(instruction.is_8086) << "not an 8086 instruction at " << std::hex << at;
    ASSERT_NE(instruction.flow, Flow::kNotFollowed)
        << "a jump this test cannot follow at " << std::hex << at;
    ++decoded;
    const auto next = static_cast<std::uint16_t>(at + instruction.length);
    switch (instruction.flow) {
      case Flow::kNext: to_visit.push_back(next); break;
      case Flow::kBranch:
        to_visit.push_back(next);
        to_visit.push_back(instruction.target);
        break;
      case Flow::kJump: to_visit.push_back(instruction.target); break;
      case Flow::kEnd: ++ends; break;
      case Flow::kNotFollowed: break;
    }
  }
  EXPECT_TRUE(reaches_program);
  EXPECT_EQ(ends, 1u) << "every refusal ends at the one INT 20h";
  // Where the checks hand over, the 386 code begins: CLD, then 66h.
  ASSERT_LT(program.program_start - kLoadOffset + 1u, program.image.size());
  EXPECT_EQ(program.image[program.program_start - kLoadOffset + 1], 0x66);
  EXPECT_GT(decoded, 40u) << "the checks were not all decoded";
}

TEST(DosStartChecks, RefuseThe8086AndThe286AndStartOnA386) {
  const Program program = LoadProgram();
  ASSERT_FALSE(program.image.empty()) << QUORVEL_DOS_PROGRAM;
  constexpr std::uint16_t kDos5 = 0x0005;
  constexpr std::uint16_t kDos3 = 0x0003;
  constexpr std::uint16_t kDos211 = 0x0B02;
  constexpr std::uint16_t kDos1 = kDos1Answer;
  constexpr std::uint16_t kAll = 0x9000;  // paragraphs: all of 640 KB but the first 64
  const std::string needs_386 = "Quorvel needs a 386 or later.\r\n";
  const std::string needs_dos = "Quorvel needs DOS 3.0 or later.\r\n";

  struct Case {
    const char* name;
    Machine machine;
    bool starts;
    std::string message;
    int status;  // -1: none, which DOS 1 cannot keep
  };
  const Case cases[] = {
      {"8086", {Cpu::k8086, kDos5, kAll}, false, needs_386, 200},
      {"8086 on DOS 1: INT 20h ends it", {Cpu::k8086, kDos1, kAll}, false, needs_386, -1},
      {"286", {Cpu::k286, kDos5, kAll}, false, needs_386, 200},
      {"286 on DOS 2.11", {Cpu::k286, kDos211, kAll}, false, needs_386, 200},
      {"386, DOS 5", {Cpu::k386, kDos5, kAll}, true, "", -1},
      {"386, DOS 3.0", {Cpu::k386, kDos3, kAll}, true, "", -1},
      {"386, DOS 2.11", {Cpu::k386, kDos211, kAll}, false, needs_dos, 201},
      {"386, DOS 1: INT 20h ends it", {Cpu::k386, kDos1, kAll}, false, needs_dos, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Ending ending = RunChecks(program, test.machine);
    ASSERT_EQ(ending.not_modelled, "");
    EXPECT_EQ(ending.reached_program, test.starts);
    EXPECT_EQ(ending.message, test.message);
    EXPECT_EQ(ending.status, test.status);
    EXPECT_EQ(ending.ended_without_status, !test.starts && test.status == -1);
    // On the 386 the checks leave FLAGS as DOS gave them.
    if (ending.reached_program) {
      EXPECT_EQ(ending.flags, 0x0202);
    }
  }
}

TEST(DosStartChecks, MemoryBelowTheNeedIsRefusedAndTheStackKeptInsideTheBlock) {
  const Program program = LoadProgram();
  ASSERT_FALSE(program.image.empty()) << QUORVEL_DOS_PROGRAM;
  const auto symbols = ReadMap(QUORVEL_DOS_MAP);
  ASSERT_EQ(symbols.count("quorvel_memory_paragraphs"), 1u);
  const auto need = static_cast<std::uint16_t>(symbols.at("quorvel_memory_paragraphs"));

  Machine machine;
  machine.memory_paragraphs = static_cast<std::uint16_t>(need - 1);
  Ending ending = RunChecks(program, machine);
  ASSERT_EQ(ending.not_modelled, "");
  EXPECT_FALSE(ending.reached_program);
  EXPECT_EQ(ending.status, 202);
  EXPECT_EQ(ending.message.substr(0, 14), "Quorvel needs ");

  // The exact need: SP as DOSBox sets it (FFFEh, past the block) is moved
  // to the block's end; a whole segment keeps DOS's SP.
  machine.memory_paragraphs = need;
  ending = RunChecks(program, machine);
  EXPECT_TRUE(ending.reached_program);
  EXPECT_EQ(ending.sp, need * 16);
  machine.memory_paragraphs = 0x1000;
  ending = RunChecks(program, machine);
  EXPECT_TRUE(ending.reached_program);
  EXPECT_EQ(ending.sp, 0xFFFE);
  // SP that DOS left below the stack's reserve: refused.
  machine.initial_sp = static_cast<std::uint16_t>(symbols.at("quorvel_stack_floor") - 2);
  ending = RunChecks(program, machine);
  EXPECT_EQ(ending.status, 202);
}

}  // namespace
