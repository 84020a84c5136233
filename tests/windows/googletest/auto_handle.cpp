// The handle holder of the single-threaded GoogleTest's death tests (see
// gtest/internal/custom/gtest-port.h), built into GoogleTest itself.
#include <windows.h>

#include "gtest/internal/custom/gtest-port.h"

namespace testing::internal {

namespace {

bool Closeable(const void* handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

}  // namespace

AutoHandle::AutoHandle() : handle_(INVALID_HANDLE_VALUE) {}

AutoHandle::AutoHandle(Handle handle) : handle_(handle) {}

AutoHandle::~AutoHandle() { Reset(); }

AutoHandle::Handle AutoHandle::Get() const { return handle_; }

void AutoHandle::Reset() { Reset(INVALID_HANDLE_VALUE); }

void AutoHandle::Reset(Handle handle) {
  if (handle == handle_) return;
  if (Closeable(handle_)) CloseHandle(handle_);
  handle_ = handle;
}

}  // namespace testing::internal
