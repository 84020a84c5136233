// The record writer's system layer in memory, for the fuzzer.
#include "writer_memory_system.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "writer/platform/writer_system.h"

namespace {

// What is left to read, and the most that one read gives (0: no limit).
std::string_view unread;
std::size_t read_limit = 0;
std::string standard_output;
std::string standard_error;
std::string new_file;

}  // namespace

namespace writer_memory_system {

void SetFile(std::string_view file, std::size_t piece) {
  unread = file;
  read_limit = piece;
}

std::string TakeStandardOutput() { return std::exchange(standard_output, {}); }
std::string TakeStandardError() { return std::exchange(standard_error, {}); }
std::string TakeNewFile() { return std::exchange(new_file, {}); }

}  // namespace writer_memory_system

namespace writer_system {

const char kProgramName[] = "quorvel-make-events";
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
SystemError OpenToRead(const char* /*name*/, FileHandle* file) {
  *file = 0;
  return {};
}

SystemError ReadBytes(FileHandle, char* bytes, std::size_t room, std::size_t* got) {
  std::size_t size = unread.size() < room ? unread.size() : room;
  if (read_limit != 0 && size > read_limit) size = read_limit;
  std::memcpy(bytes, unread.data(), size);
  unread.remove_prefix(size);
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

bool AbsolutePath(const char*, char*, std::size_t, std::size_t*) { return false; }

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
