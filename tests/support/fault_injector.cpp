// A preloaded library that makes one chosen call of the program fail, so
// the real binary meets device errors it cannot be given any other way.
//
//   LD_PRELOAD=libquorvel_fault_injector.so QUORVEL_FAULT=CALL:N:ERRNO
//
// fails the Nth call (counting from 1) of CALL, one of read, write and
// close, with ERRNO. Every other call goes through unchanged.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

struct Fault {
  char call[8] = "";
  long nth = 0;
  int error = 0;
  long seen = 0;
};

Fault ParseFault() {
  Fault fault;
  const char* text = getenv("QUORVEL_FAULT");
  if (text == nullptr) return fault;
  const char* colon = strchr(text, ':');
  if (colon == nullptr || static_cast<std::size_t>(colon - text) >= sizeof fault.call) return fault;
  memcpy(fault.call, text, static_cast<std::size_t>(colon - text));
  char* end = nullptr;
  fault.nth = strtol(colon + 1, &end, 10);
  if (*end == ':') fault.error = static_cast<int>(strtol(end + 1, nullptr, 10));
  return fault;
}

// True when this call of `call` is the one to fail; sets errno for it.
bool FailThisCall(const char* call) {
  static Fault fault = ParseFault();
  if (strcmp(fault.call, call) != 0 || ++fault.seen != fault.nth) return false;
  errno = fault.error;
  return true;
}

template <typename Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static auto* next = Next<ssize_t(int, void*, size_t)>("read");
  return FailThisCall("read") ? -1 : next(fd, buffer, size);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  static auto* next = Next<ssize_t(int, const void*, size_t)>("write");
  return FailThisCall("write") ? -1 : next(fd, buffer, size);
}

extern "C" int close(int fd) {
  static auto* next = Next<int(int)>("close");
  return FailThisCall("close") ? -1 : next(fd);
}
