// The record writer's system layer in memory, for the fuzzer.
#include "writer_memory_system.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "writer/platform/writer_system.h"

namespace {

std::string_view file;
std::size_t piece = 0;
std::string standard_output;
std::string standard_error;
std::string new_file;

}  // namespace

namespace writer_memory_system {

void SetFile(std::string_view bytes, std::size_t read_piece) {
  file = bytes;
  piece = read_piece;
}

std::string TakeStandardOutput() { return std::exchange(standard_output, {}); }
std::string TakeStandardError() { return std::exchange(standard_error, {}); }
std::string TakeNewFile() { return std::exchange(new_file, {}); }

}  // namespace writer_memory_system

namespace writer_system {

const char kFurtherReading[] = "See the fuzzer.";

std::size_t SystemErrorText(const SystemError&, char* text, std::size_t room) {
  constexpr std::string_view kWords = "a failure of memory";
  const std::size_t size = kWords.size() < room ? kWords.size() : room;
  std::memcpy(text, kWords.data(), size);
  return size;
}

void PrepareProcess() {}
void* AllocateMemory(std::size_t size) { return std::malloc(size); }
void* ResizeMemory(void* memory, std::size_t size) { return std::realloc(memory, size); }
void FreeMemory(void* memory) { std::free(memory); }

// Memory never runs out here, so records are never held in a file.
SystemError MakeHoldingFile(FileHandle*) { return {1}; }
SystemError WriteHoldingFile(FileHandle, const char*, std::size_t) { return {1}; }
SystemError RewindHoldingFile(FileHandle) { return {1}; }
void DropHoldingFile(FileHandle) {}

FileHandle StandardInput() { return 0; }
SystemError OpenToRead(const char*, FileHandle* handle) {
  *handle = 0;
  return {};
}

SystemError ReadBytes(FileHandle, char* bytes, std::size_t room, std::size_t* got) {
  std::size_t size = file.size() < room ? file.size() : room;
  if (piece != 0 && size > piece) size = piece;
  std::memcpy(bytes, file.data(), size);
  file.remove_prefix(size);
  *got = size;
  return {};
}

void CloseFile(FileHandle) {}
bool StandardOutputIsATerminal() { return false; }
bool StandardInputIsATerminal() { return false; }
void UseBinaryStandardOutput() {}

SystemError WriteStandardOutput(const char* bytes, std::size_t size) {
  standard_output.append(bytes, size);
  return {};
}

void WriteStandardError(const char* bytes, std::size_t size) { standard_error.append(bytes, size); }

Sameness IsSameFile(FileHandle, const char*, SystemError*) { return Sameness::kDifferent; }
bool HoldsBytes(const char*) { return false; }

bool BeginReplace(const char* path, Replacement* replacement, ReplaceFailure*) {
  *replacement = {};
  replacement->path = path;
  new_file.clear();
  return true;
}

bool WriteReplacement(Replacement*, const char* bytes, std::size_t size, ReplaceFailure*) {
  new_file.append(bytes, size);
  return true;
}

ReplaceEnd FinishReplace(Replacement*, ReplaceFailure*) { return ReplaceEnd::kDone; }
void AbandonReplace(Replacement*) { new_file.clear(); }

}  // namespace writer_system
