// GoogleTest's own hook for its port, taken by the Windows test programs
// in place of the empty one it comes with. GoogleTest is built for them
// single-threaded (GTEST_IS_THREADSAFE=0, given to every program that uses
// it in tests/CMakeLists.txt). Thread-safe on Windows, it starts a thread of
// its own in a program as soon as a test first uses one of its per-thread
// values (a SCOPED_TRACE, a skip, a failure). That thread waits for the end
// of the program's thread, in a call to the Wine server, and so is still in
// it when the program ends, which is where 32-bit Wine can fault. The test
// programs have one thread, as a GoogleTest that is not thread-safe needs.
#ifndef QUORVEL_TESTS_WINDOWS_GTEST_PORT_H_
#define QUORVEL_TESTS_WINDOWS_GTEST_PORT_H_

namespace testing::internal {

// A handle closed at the end of its owner's life: what GoogleTest's death
// tests, which it builds on Windows in any case, keep their handles in,
// and which it defines only when it is thread-safe (see auto_handle.cpp).
class AutoHandle {
 public:
  typedef void* Handle;  // HANDLE, without <windows.h> in every test
  AutoHandle();
  explicit AutoHandle(Handle handle);
  ~AutoHandle();
  AutoHandle(const AutoHandle&) = delete;
  AutoHandle& operator=(const AutoHandle&) = delete;

  Handle Get() const;
  void Reset();
  void Reset(Handle handle);

 private:
  Handle handle_;
};

}  // namespace testing::internal

#endif  // QUORVEL_TESTS_WINDOWS_GTEST_PORT_H_
