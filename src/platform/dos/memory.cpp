// The few functions of the C library that the compiler and the library's
// headers call on their own (memchr only for searches in a string_view,
// which the program itself makes none of): there is no C library on DOS.
// String instructions do the work. The code is 16-bit, so rep movsb moves
// from SI to DI and rep stosb stores through DI, each counting in CX: the
// low halves of the registers the compiler works in. Every offset and count
// in the program's one 64 KiB segment fits them, and ES is DS.
#include <cstddef>
#include <cstdint>

#include "platform/dos/dos_calls.h"

namespace {

using platform::dos::OffsetOf;
using Word = std::uint16_t;

}  // namespace

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
  Word to = OffsetOf(destination);
  Word from = OffsetOf(source);
  auto left = static_cast<Word>(count);
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(left) : : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
  if (destination <= source) return memcpy(destination, source, count);
  // Overlapping with the source before it: copied from the end down.
  Word to = OffsetOf(static_cast<char*>(destination) + count - 1);
  Word from = OffsetOf(static_cast<const char*>(source) + count - 1);
  auto left = static_cast<Word>(count);
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(left) : : "memory");
  return destination;
}

void* memset(void* destination, int value, std::size_t count) {
  Word to = OffsetOf(destination);
  auto left = static_cast<Word>(count);
  asm volatile("rep stosb" : "+D"(to), "+c"(left) : "a"(value) : "memory");
  return destination;
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

void* memchr(const void* bytes, int value, std::size_t count) {
  const auto* byte = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < count; ++i) {
    if (byte[i] == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(byte + i);
  }
  return nullptr;
}

int memcmp(const void* left, const void* right, std::size_t count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
