// SHA-256 of a byte string, for the manifest's output hashes (the same digest `sha256sum` prints).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tools {

// The digest of bytes given in pieces: the same as Sha256Hex of the pieces joined.
class Sha256 {
 public:
  // The bytes stay the caller's.
  void Update(std::span<const std::uint8_t> bytes);
  // The digest as 64 lower-case hex digits; the object is done with after it.
  std::string Finish();

 private:
  // The first 32 bits of the fractional parts of the square roots of the first 8 primes.
  std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, 64> pending_{};  // the bytes of the block being filled
  std::size_t pendingBytes_ = 0;
  std::uint64_t totalBytes_ = 0;
};

// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace tools
