// SHA-256 of a byte string, for the manifest's output hashes (the same digest `sha256sum` prints).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tools {

// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace tools
