// SHA-256 as FIPS 180-4 defines it: 64 rounds over 512-bit blocks, the message padded with a 1
// bit, zeros and its length in bits.
#include "tools/sha256.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tools {

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes.
constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Reads four bytes as one word, most significant first, which is the byte order SHA-256 uses for
// its words.
std::uint32_t LoadBigEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Mixes one 64-byte block into state. The block's 16 words are extended to 64, run through 64
// rounds on a copy of the state, and the copy is added back word by word modulo 2^32.
void Compress(std::array<std::uint32_t, 8>& state, const std::uint8_t* block) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian(block + 4 * i);
  // Each later word depends on four earlier ones, so the schedule must be filled in increasing
  // order.
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  auto [a, b, c, d, e, f, g, h] = state;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 =
        h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[i] + w[i];
    const std::uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const std::uint32_t rounds[8] = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) state[i] += rounds[i];
}

}  // namespace

// Completes the pending block first and compresses only whole 64-byte blocks; any remainder under
// 64 bytes waits in pending_. For example, with 10 bytes pending and 60 new ones, 54 complete the
// block, the block is compressed, and the last 6 become the new pending bytes.
void Sha256::Update(std::span<const std::uint8_t> bytes) {
  // Empty input changes nothing, not even the byte count.
  if (bytes.empty()) return;
  totalBytes_ += bytes.size();
  if (pendingBytes_ > 0) {
    const std::size_t taken = std::min(bytes.size(), pending_.size() - pendingBytes_);
    std::memcpy(pending_.data() + pendingBytes_, bytes.data(), taken);
    pendingBytes_ += taken;
    bytes = bytes.subspan(taken);
    // Input too short to complete the block leaves it pending.
    if (pendingBytes_ < pending_.size()) return;
    Compress(state_, pending_.data());
    pendingBytes_ = 0;
  }
  // Rounds down to whole blocks: 130 bytes give 128 compressed directly and 2 kept.
  const std::size_t whole = bytes.size() / 64 * 64;
  for (std::size_t offset = 0; offset < whole; offset += 64) Compress(state_, bytes.data() + offset);
  std::memcpy(pending_.data(), bytes.data() + whole, bytes.size() - whole);
  pendingBytes_ = bytes.size() - whole;
}

std::string Sha256::Finish() {
  // The tail, the 1 bit, zeros and the bit length fill one or two last blocks.
  std::uint8_t last[128] = {};
  std::memcpy(last, pending_.data(), pendingBytes_);
  last[pendingBytes_] = 0x80;
  // The 0x80 byte and the 8-byte length must fit after the tail. With up to 55 bytes pending, one
  // block holds them, with the length in bytes 56 to 63. With 56 to 63 bytes pending, the length
  // goes to bytes 120 to 127 of a second block.
  const std::size_t lastBytes = pendingBytes_ < 56 ? 64 : 128;
  const std::uint64_t bits = totalBytes_ * 8;
  // The bit length is stored big-endian, its lowest byte last.
  for (int i = 0; i < 8; ++i) last[lastBytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (std::size_t offset = 0; offset < lastBytes; offset += 64) Compress(state_, last + offset);

  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // Each state word gives 8 hex digits, high nibble first, 64 digits in all.
  for (const std::uint32_t word : state_)
    for (int shift = 28; shift >= 0; shift -= 4) hex += kHex[(word >> shift) & 0xF];
  return hex;
}

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
  Sha256 digest;
  digest.Update(bytes);
  return digest.Finish();
}

}  // namespace tools
