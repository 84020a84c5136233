// SHA-256 as FIPS 180-4 gives it.
#include "writer/form/sha256.h"

namespace {

constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

std::uint32_t RotateRight(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void HashBlock(Sha256* hash) {
  std::uint32_t w[64];
  for (std::size_t i = 0; i < 16; ++i) w[i] = hash->block[i];
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 =
        RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 =
        RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  // The working variables by their standard's names, each its own
  // variable rather than an array that every round shifts by one.
  std::uint32_t a = hash->state[0];
  std::uint32_t b = hash->state[1];
  std::uint32_t c = hash->state[2];
  std::uint32_t d = hash->state[3];
  std::uint32_t e = hash->state[4];
  std::uint32_t f = hash->state[5];
  std::uint32_t g = hash->state[6];
  std::uint32_t h = hash->state[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
    const std::uint32_t choice = (e & f) ^ (~e & g);
    const std::uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
    const std::uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
    const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const std::uint32_t t2 = s0 + majority;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  hash->state[0] += a;
  hash->state[1] += b;
  hash->state[2] += c;
  hash->state[3] += d;
  hash->state[4] += e;
  hash->state[5] += f;
  hash->state[6] += g;
  hash->state[7] += h;
}

// Shifts `byte` into the block, big-endian, and hashes a full block.
void AddByte(Sha256* hash, std::uint8_t byte) {
  std::uint32_t& word = hash->block[hash->in_block / 4];
  word = word << 8 | byte;
  if (++hash->in_block == sizeof hash->block) {
    HashBlock(hash);
    hash->in_block = 0;
  }
}

}  // namespace

void StartSha256(Sha256* hash) {
  for (int i = 0; i < 8; ++i) hash->state[i] = kInitialState[i];
  hash->length = 0;
  hash->in_block = 0;
}

void AddToSha256(Sha256* hash, const void* bytes, std::size_t size) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  hash->length += size;
  for (std::size_t i = 0; i < size; ++i) AddByte(hash, in[i]);
}

void FinishSha256(Sha256* hash, char* hex) {
  const std::uint64_t bits = hash->length * 8;
  // A one bit, zeros to 56 bytes of the block, and the length in bits.
  AddByte(hash, 0x80);
  while (hash->in_block != 56) AddByte(hash, 0);
  for (int i = 7; i >= 0; --i) AddByte(hash, static_cast<std::uint8_t>(bits >> (8 * i)));
  constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < kSha256Size; ++i) {
    const std::uint32_t word = hash->state[i / 4];
    const auto byte = static_cast<std::uint8_t>(word >> (24 - 8 * (i % 4)));
    hex[2 * i] = kDigits[byte >> 4];
    hex[2 * i + 1] = kDigits[byte & 0xF];
  }
}
