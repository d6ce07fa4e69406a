// The DDS description of each format of the format table: its pixel format block. How a
// format's rows are stored (pixels, pairs or blocks) and its DXGI numbers are the format table's.
#pragma once

#include <cstdint>
#include <optional>

namespace imageio {

// Pixel format flags of the DDS header.
inline constexpr std::uint32_t kDdpfAlphaPixels = 0x1;
inline constexpr std::uint32_t kDdpfAlpha = 0x2;
inline constexpr std::uint32_t kDdpfFourCc = 0x4;
inline constexpr std::uint32_t kDdpfPaletteIndexed8 = 0x20;
inline constexpr std::uint32_t kDdpfRgb = 0x40;
inline constexpr std::uint32_t kDdpfLuminance = 0x20000;
inline constexpr std::uint32_t kDdpfBumpLuminance = 0x40000;
inline constexpr std::uint32_t kDdpfBumpDuDv = 0x80000;

// The 32-byte pixel format block after its size field. For bump formats the masks are du, dv,
// then w (or luminance) and q, as the DDS bump descriptions lay them out.
struct DdsPixelFormat {
  std::uint32_t flags = 0;
  std::uint32_t fourCc = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t masks[4] = {};  // red, green, blue, alpha
};

// Pixel format block of a format-table code (legacy or pipeline row), or nullopt for a code the
// table does not have.
std::optional<DdsPixelFormat> DescribeDdsFormat(std::uint32_t code);

// The FourCC of a pixel format block that is followed by the DX10 extended header.
inline constexpr std::uint32_t kFourCcDx10 = 0x30315844;  // "DX10"

}  // namespace imageio
