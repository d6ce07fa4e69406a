// SHA-256 of the manifest: the published vectors (empty, "abc", a million 'a') and the lengths
// around the padding's edges (55 and 56 bytes need one and two final blocks), against Python's
// hashlib, whole and in pieces.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/sha256.h"

namespace {

struct DigestCase {
  const char* name;
  std::vector<std::uint8_t> message;
  const char* digest;
};

// A failing case names itself instead of printing its message byte by byte (a million of them).
void PrintTo(const DigestCase& digestCase, std::ostream* out) { *out << digestCase.name; }

// Bytes 1, 8, 15, ... (i * 7 + 1 modulo 256).
std::vector<std::uint8_t> Pattern(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

class Sha256 : public testing::TestWithParam<DigestCase> {};

TEST_P(Sha256, MatchesTheReferenceDigest) { EXPECT_EQ(tools::Sha256Hex(GetParam().message), GetParam().digest); }

// The same message given in pieces of every size around the block length (empty ones too) gives
// the same digest, so a file hashed piece by piece has the digest of its joined bytes.
TEST_P(Sha256, PiecesGiveTheDigestOfTheWhole) {
  const std::vector<std::uint8_t>& message = GetParam().message;
  for (const std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                                 std::size_t{130}, std::size_t{4096}}) {
    tools::Sha256 digest;
    digest.Update({});
    for (std::size_t offset = 0; offset < message.size(); offset += step) {
      const std::size_t length = std::min(step, message.size() - offset);
      digest.Update({message.data() + offset, length});
      digest.Update({});
    }
    EXPECT_EQ(digest.Finish(), GetParam().digest) << "pieces of " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, Sha256,
    testing::Values(
        DigestCase{"Empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"Abc", {'a', 'b', 'c'}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"MillionA", std::vector<std::uint8_t>(1000000, 'a'),
                   "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        DigestCase{"Pattern55", Pattern(55), "16fa57a0a3423a715d594516339f36189d6b5f93754a9714fef202616a9fabfe"},
        DigestCase{"Pattern56", Pattern(56), "c37b44e5f1b18554b36966f4f8e08bfbf3164c4b6c10374d12d89850892073c5"},
        DigestCase{"Pattern63", Pattern(63), "bbba992d2c85af960fb2987a1fd05e0aa82a3db3c740dd8982a9e273b75e36a3"},
        DigestCase{"Pattern64", Pattern(64), "66bd4633ed6f71c4ecfa4763bf7ba1c8ec7612de9aa6c0578a7b675207c71e0b"},
        DigestCase{"Pattern65", Pattern(65), "9f7dc47107b750a1f3d35db5d9547f24ef40da5b731b9540d4f43710a154f6c9"},
        DigestCase{"Pattern119", Pattern(119), "a3ed307b730fa77c07531300c6e4a282330011d4d4caf6bb7b63ae05950f4b66"}),
    [](const testing::TestParamInfo<DigestCase>& info) { return std::string(info.param.name); });

}  // namespace
