// DDS headers for tests and benchmarks, written field by field at the offsets of the published DDS
// layout. They are kept apart from imageio's own layout (imageio/dds_layout.h) on purpose: a test
// that builds its file here checks that layout instead of repeating it. Header-only, so the
// benchmarks use it without the test libraries.
#pragma once

#include <cstdint>
#include <vector>

// Every field of the header; the defaults are a one-level plain texture with no pixel format.
struct DdsTestHeader {
  std::uint32_t flags = 0x1007;  // caps, height, width, pixel format
  std::uint32_t height = 1, width = 1;
  std::uint32_t pitchOrLinearSize = 0, depth = 0, mipMapCount = 0;
  std::uint32_t pixelFormatFlags = 0, fourCc = 0, bitCount = 0;
  std::uint32_t masks[4] = {};  // red, green, blue, alpha
  std::uint32_t caps = 0x1000, caps2 = 0;
  // A DX10 header follows when dxgiFormat is not 0 (the pixel format must then name it, FourCC "DX10").
  std::uint32_t dxgiFormat = 0, resourceDimension = 3, miscFlag = 0, arraySize = 1, alphaMode = 0;
};

inline constexpr std::uint32_t kDdsFourCcFlag = 0x4;
inline constexpr std::uint32_t kDdsBlockFlags = 0x81007;  // caps, height, width, pixel format, linear size

// The magic and the 124-byte header (and the 20-byte DX10 header when there is one).
inline std::vector<std::uint8_t> DdsHeaderBytes(const DdsTestHeader& s) {
  std::vector<std::uint8_t> b;
  const auto put = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  for (const std::uint32_t v :
       {0x20534444u /* "DDS " */, 124u, s.flags, s.height, s.width, s.pitchOrLinearSize, s.depth, s.mipMapCount})
    put(v);
  b.resize(76, 0);  // 11 reserved words
  for (const std::uint32_t v :
       {32u, s.pixelFormatFlags, s.fourCc, s.bitCount, s.masks[0], s.masks[1], s.masks[2], s.masks[3], s.caps, s.caps2})
    put(v);
  b.resize(128, 0);  // caps3, caps4, reserved
  if (s.dxgiFormat != 0)
    for (const std::uint32_t v : {s.dxgiFormat, s.resourceDimension, s.miscFlag, s.arraySize, s.alphaMode}) put(v);
  return b;
}
