// The record writer's process on Windows: memory from the C library's
// allocator, the C library's words for its error numbers and the
// system's for its own codes, and a console's interrupt and close turned
// into the removal of the new file of a replace that has not ended.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "writer/platform/windows/new_file.h"
#include "writer/platform/writer_system.h"

namespace writer_system {

// The zip holds no manual pages; its README.TXT has the writer's part.
const char kFurtherReading[] = "See README.TXT, which comes with this program.";
const char kProgramName[] = "quorvel-make-events";

namespace {

// Marks the new file of an unended replace to go when its handle closes,
// as it does when the process ends; the console's own handling then ends
// the process.
BOOL WINAPI RemoveNewFile(DWORD) {
  MarkNewFileForRemoval();
  return FALSE;
}

}  // namespace

void PrepareProcess() { (void)SetConsoleCtrlHandler(RemoveNewFile, TRUE); }

void* AllocateMemory(std::size_t size) { return malloc(size); }
void* ResizeMemory(void* memory, std::size_t size) { return realloc(memory, size); }
void FreeMemory(void* memory) { free(memory); }

std::size_t SystemErrorText(const SystemError& error, char* text, std::size_t room) {
  if (error.family == kCLibraryError) {
    const char* const words = strerror(error.number);
    std::size_t size = 0;
    while (size < room && words[size] != '\0') {
      text[size] = words[size];
      ++size;
    }
    return size;
  }
  char words[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(error.number), 0, words, sizeof words, nullptr);
  while (length > 0 && (words[length - 1] == '\r' || words[length - 1] == '\n' ||
                        words[length - 1] == '.' || words[length - 1] == ' ')) {
    --length;
  }
  if (length == 0) {
    length = static_cast<DWORD>(
        snprintf(words, sizeof words, "error %lu", static_cast<unsigned long>(error.number)));
  }
  std::size_t size = length < room ? length : room;
  for (std::size_t i = 0; i < size; ++i) text[i] = words[i];
  return size;
}

}  // namespace writer_system
