// Helpers for reader tests: little-endian byte builders, fixture files and the read result.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "imageio/loaded_image.h"
#include "tests/support/refusal_reason.h"
#include "tests/support/test_paths.h"

using Bytes = std::vector<std::uint8_t>;

inline void Put8(Bytes& b, std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
inline void Put16(Bytes& b, std::uint32_t v) {
  Put8(b, v);
  Put8(b, v >> 8);
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}
inline void Append(Bytes& b, const Bytes& tail) { b.insert(b.end(), tail.begin(), tail.end()); }
inline Bytes Repeat(std::uint8_t value, std::size_t count) { return Bytes(count, value); }
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline std::string FixturePath(const std::string& name) { return SourceFolder() + "/tests/data/imageio/" + name; }

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Row y of a level, `count` bytes.
inline Bytes RowOf(const imageio::LoadedImage& level, std::uint32_t y, std::uint32_t count) {
  const std::uint8_t* row = level.pixels + std::size_t{y} * level.pitch;
  return Bytes(row, row + count);
}

// The record holds nothing once a failed reader has been cleaned up.
inline bool OwnsNothing(const imageio::LoadedImage& image) {
  return image.pixels == nullptr && image.palette == nullptr && image.ownsPixels == 0 && image.ownsPalette == 0 &&
         image.nextLevel == nullptr && image.nextFace == nullptr;
}
