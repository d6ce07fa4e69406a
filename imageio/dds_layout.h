// The DDS file layout, once for the three DDS files of imageio (the loader's reader, the tool's
// reader and the writer): the magic, the 124-byte header with its pixel format block, and the DX10
// header that may follow it. All values are little-endian 32-bit words.
//
//   offset  field                        offset  field
//   0       magic "DDS "                 76      pixel format: its size (32)
//   4       header size (124)            80      pixel format flags
//   8       flags                        84      FourCC
//   12      height                       88      RGB bit count
//   16      width                        92      red, green, blue, alpha masks (4 words)
//   20      pitch or linear size         108     caps, caps2, caps3, caps4
//   24      depth                        124     reserved
//   28      mip map count                128     surface data, or the DX10 header: DXGI format,
//   32      reserved (11 words)                  resource dimension, misc flag, array size,
//                                                misc flags 2 (alpha mode in its low 3 bits)
#pragma once

#include <cstdint>

namespace imageio {

inline constexpr std::uint32_t kDdsMagic = 0x20534444;  // "DDS "
inline constexpr std::uint32_t kDdsHeaderSize = 124;
inline constexpr std::uint32_t kDdsPixelFormatSize = 32;
inline constexpr std::uint32_t kDdsHeaderEnd = 4 + kDdsHeaderSize;      // 128
inline constexpr std::uint32_t kDdsDx10HeaderEnd = kDdsHeaderEnd + 20;  // 148

// Header flags: which fields are set.
inline constexpr std::uint32_t kDdsdCaps = 0x1, kDdsdHeight = 0x2, kDdsdWidth = 0x4, kDdsdPitch = 0x8,
                               kDdsdPixelFormat = 0x1000, kDdsdMipMapCount = 0x20000, kDdsdLinearSize = 0x80000,
                               kDdsdDepth = 0x800000;
// Pixel format flags.
inline constexpr std::uint32_t kDdpfAlphaPixels = 0x1;
inline constexpr std::uint32_t kDdpfAlpha = 0x2;
inline constexpr std::uint32_t kDdpfFourCc = 0x4;
inline constexpr std::uint32_t kDdpfPaletteIndexed8 = 0x20;
inline constexpr std::uint32_t kDdpfRgb = 0x40;
inline constexpr std::uint32_t kDdpfLuminance = 0x20000;
inline constexpr std::uint32_t kDdpfBumpLuminance = 0x40000;
inline constexpr std::uint32_t kDdpfBumpDuDv = 0x80000;
// The first and second capability words.
inline constexpr std::uint32_t kDdsCapsComplex = 0x8, kDdsCapsTexture = 0x1000, kDdsCapsMipMap = 0x400000;
inline constexpr std::uint32_t kDdsCaps2CubeMap = 0x200, kDdsCaps2AllFaces = 0xFC00, kDdsCaps2Volume = 0x200000;
// The FourCC of a pixel format block that is followed by the DX10 header.
inline constexpr std::uint32_t kFourCcDx10 = 0x30315844;  // "DX10"
// The DX10 header's resource dimensions, cube flag and alpha modes.
inline constexpr std::uint32_t kDx10Texture2d = 3, kDx10Texture3d = 4, kDx10MiscCube = 0x4;
inline constexpr std::uint32_t kDx10AlphaModeMask = 0x7, kDx10AlphaModePremultiplied = 2;

// The 32-byte pixel format block after its size field. For bump formats the masks are du, dv,
// then w (or luminance) and q, as the DDS bump descriptions lay them out.
struct DdsPixelFormat {
  std::uint32_t flags = 0;
  std::uint32_t fourCc = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t masks[4] = {};  // red, green, blue, alpha
};

// The header's fields (the reserved words are always 0 when written).
struct DdsHeaderFields {
  std::uint32_t flags = 0;
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  std::uint32_t pitchOrLinearSize = 0;
  std::uint32_t depth = 0;
  std::uint32_t mipMapCount = 0;
  DdsPixelFormat pixelFormat;
  std::uint32_t caps = 0;
  std::uint32_t caps2 = 0;
};

struct DdsDx10Fields {
  std::uint32_t dxgiFormat = 0;
  std::uint32_t resourceDimension = 0;
  std::uint32_t miscFlag = 0;
  std::uint32_t arraySize = 0;
  std::uint32_t miscFlags2 = 0;
};

// True when the bytes start with the magic.
bool HasDdsMagic(const std::uint8_t* data, std::uint64_t size);

// The header of a file whose first kDdsHeaderEnd bytes are at `file` (the caller checks the size).
DdsHeaderFields ReadDdsHeader(const std::uint8_t* file);
// The DX10 header of a file of at least kDdsDx10HeaderEnd bytes.
DdsDx10Fields ReadDdsDx10Header(const std::uint8_t* file);

// The magic and the header into file[0 .. kDdsHeaderEnd - 1], the header size fields included.
void WriteDdsHeader(const DdsHeaderFields& header, std::uint8_t* file);
// The DX10 header into file[kDdsHeaderEnd .. kDdsDx10HeaderEnd - 1].
void WriteDdsDx10Header(const DdsDx10Fields& header, std::uint8_t* file);

}  // namespace imageio
