// The plain .astc file of Arm's astcenc tools: a 16-byte header (magic 0x5CA1AB13, block width,
// height and depth in texels, then the image's width, height and depth as 24-bit little-endian
// numbers) and the blocks of one 2D image, row by row, 16 bytes each. One level, one face: no
// mip chain, cube map or volume.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "api/win32.h"
#include "imageio/loaded_image.h"

namespace imageio {

inline constexpr std::uint32_t kAstcMagic = 0x5CA1AB13u;
inline constexpr std::uint32_t kAstcHeaderBytes = 16;
inline constexpr std::uint32_t kAstcLargestSide = (1u << 24) - 1;  // what 24 bits hold

// Whether the bytes start with the .astc magic.
bool HasAstcMagic(std::span<const std::uint8_t> bytes);

// The header of a 2D image in an ASTC row of the format table (pixel::IsAstc): its block size and
// the image's size in the header's 24-bit fields. Empty on success, else why the image cannot be an
// .astc file (not an ASTC format, a side of 0 or beyond 2^24 - 1).
std::string MakeAstcHeader(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                           std::array<std::uint8_t, kAstcHeaderBytes>* header);

// Reads the .astc file in `bytes` (the caller's; the record points into it, so it must outlive
// `image`) into `image`: one level of the ASTC row whose block size the header names. info is
// filled on success. S_OK, or E_FAIL for bytes that are not .astc or a refused file, whose reason
// LastFailure() holds ("ASTC: ..."): a short header, a block size the format does not have or a
// 3D one, a side of 0, a depth other than 1, a size beyond the image limits, and data that is not
// exactly the blocks the size gives.
HRESULT ReadAstcFile(std::span<const std::uint8_t> bytes, LoadedImage& image, ImageInfo* info);

}  // namespace imageio
