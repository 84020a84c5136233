// SHA-256 (FIPS 180-4), fed a piece at a time: the digest of an event
// file's bytes, which the dump records so that -o can tell whether the
// file changed since.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kSha256Size = 32;
inline constexpr std::size_t kSha256HexSize = 2 * kSha256Size;

struct Sha256 {
  std::uint32_t state[8];
  std::uint64_t length = 0;  // bytes taken so far
  // The block being filled, as the words it is hashed as: each byte is
  // shifted in as it comes, so that no 32-bit byte swap is needed (a 386,
  // which the DOS build runs on, has no instruction for one).
  std::uint32_t block[16];
  std::size_t in_block = 0;  // bytes
};

void StartSha256(Sha256* hash);
void AddToSha256(Sha256* hash, const void* bytes, std::size_t size);
// Ends the hash and writes the digest in lower-case hexadecimal, 64
// characters, to `hex`.
void FinishSha256(Sha256* hash, char* hex);
