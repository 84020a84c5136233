// The few functions of the C library that the compiler calls on its own:
// there is no C library on DOS. String instructions do the work; in this
// mode they address through ESI, EDI and ECX, and ES is DS.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
  void* start = destination;
  asm volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
  return start;
}

void* memmove(void* destination, const void* source, std::size_t count) {
  if (destination <= source) return memcpy(destination, source, count);
  // Overlapping with the source before it: copied from the end down.
  void* start = destination;
  char* last_destination = static_cast<char*>(destination) + count - 1;
  const char* last_source = static_cast<const char*>(source) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld"
               : "+D"(last_destination), "+S"(last_source), "+c"(count)
               :
               : "memory");
  return start;
}

void* memset(void* destination, int value, std::size_t count) {
  void* start = destination;
  asm volatile("rep stosb" : "+D"(destination), "+c"(count) : "a"(value) : "memory");
  return start;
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
