// Writes textures as DDS files: every level of a plain texture in its own pixel format.
//
// The eleven formats the DDS reader knows (DXT1 to DXT5 and the six RGB layouts) get exactly
// the headers it reads back. The other formats of the format table get the standard DDS pixel
// format descriptions: RGB masks, alpha-only, luminance, bump (du/dv, or du/dv with luminance),
// FourCC YUV, and palette-indexed, whose 256-entry palette follows the header.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "api/win32.h"

namespace imageio {

// One level: storage rows (rows of pixels; rows of 4x4 blocks for DXT) `pitch` bytes apart in
// the caller's memory. Bytes past the level's packed row length are not read.
struct DdsLevel {
  const std::uint8_t* bits = nullptr;
  std::uint32_t pitch = 0;
};

struct DdsTexture {
  std::uint32_t format = 0;               // a code of the format table
  std::uint32_t width = 0;                // of level 0; level i is max(1, width >> i)
  std::uint32_t height = 0;               // likewise
  std::span<const DdsLevel> levels;       // level 0 first, at most the full chain
  const PALETTEENTRY* palette = nullptr;  // 256 entries for P8 and A8P8; null: opaque white
};

// The whole file into *file (replaced). Returns an empty string on success, else one sentence.
std::string EncodeDds(const DdsTexture& texture, std::vector<std::uint8_t>* file);

// EncodeDds written to `path` through WriteFileAtomically (no partial file on failure).
std::string WriteDds(const std::string& path, const DdsTexture& texture);

}  // namespace imageio
