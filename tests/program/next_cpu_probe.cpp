// Built for a newer CPU than its build is for (QUORVEL_LINUX_NEXT_CPU_FLAGS),
// with a fence that the newer CPU makes one instruction of (ARMv7's dmb;
// older ARM CPUs have none, and call the kernel's routine instead). The
// test that runs it under the build's emulator expects that instruction to
// stop it.
#include <atomic>

int main() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return 0;
}
