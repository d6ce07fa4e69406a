// The DDS description of each format of the format table: its pixel format block. How a
// format's rows are stored (pixels, pairs or blocks) is the format table's.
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

// The DXGI format numbers the DX10 extended header gives a format: plain (UNORM, or SNORM for bump
// formats) and the _SRGB twin that marks sRGB-encoded colour. 0 where there is none.
struct DxgiFormats {
  std::uint32_t plain = 0;
  std::uint32_t srgb = 0;
};

// The DXGI numbers of a format-table code; both 0 for a format a DX10 header cannot name (palettes,
// R8G8B8, the 3- and 4-bit layouts, UYVY, unknown codes).
DxgiFormats DxgiFormatsOf(std::uint32_t code);

struct DxgiMatch {
  std::uint32_t code;  // a format-table code
  bool srgb;           // the DXGI number was the _SRGB twin
};

// The format a DXGI number stands for, or nullopt. DXT2 and DXT4 share the numbers of DXT3 and
// DXT5 (the header's alpha mode says whether colour is premultiplied): the number gives DXT3 or DXT5.
std::optional<DxgiMatch> FormatFromDxgi(std::uint32_t dxgi);

}  // namespace imageio
