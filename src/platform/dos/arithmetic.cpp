// The compiler's helpers for 64-bit division, which it calls where a
// 32-bit CPU has no instruction for it (the record writer's numbers in
// messages): there is no libgcc for real mode. Shift and subtract, a bit
// at a time; the numbers divided are a message's few.
#include <cstdint>

namespace {

using Wide = std::uint64_t;

Wide Divide(Wide dividend, Wide divisor, Wide* remainder) {
  Wide quotient = 0;
  Wide rest = 0;
  for (int bit = 63; bit >= 0; --bit) {
    rest = rest << 1 | (dividend >> bit & 1);
    if (rest >= divisor) {
      rest -= divisor;
      quotient |= Wide{1} << bit;
    }
  }
  *remainder = rest;
  return quotient;
}

}  // namespace

// The names are the compiler's, which it calls: reserved, as they must be.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {

Wide __udivdi3(Wide dividend, Wide divisor) {
  Wide remainder = 0;
  return Divide(dividend, divisor, &remainder);
}

Wide __umoddi3(Wide dividend, Wide divisor) {
  Wide remainder = 0;
  (void)Divide(dividend, divisor, &remainder);
  return remainder;
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
