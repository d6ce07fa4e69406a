// Writes textures as DDS files: every level of a plain texture, cube map, volume or array in its own
// pixel format.
//
// The eleven formats the DDS reader knows (DXT1 to DXT5 and the six RGB layouts) get exactly
// the headers it reads back. The other formats of the format table get the standard DDS pixel
// format descriptions: RGB masks, alpha-only, luminance, bump (du/dv, or du/dv with luminance),
// FourCC YUV and block formats, and palette-indexed, whose 256-entry palette follows the header.
// With the DX10 extended header the format is named by its DXGI number instead, which can also say
// that colour is sRGB-encoded; formats without a DXGI number are refused there. A format the
// legacy header cannot name (BC7) gets the DX10 header whichever header is asked for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "api/win32.h"

namespace imageio {

// One level: storage rows (rows of pixels; rows of 4x4 blocks for block formats) `pitch` bytes
// apart in the caller's memory; the slices of a volume level `slicePitch` bytes apart. Bytes past
// the level's packed row length are not read.
struct DdsLevel {
  const std::uint8_t* bits = nullptr;
  std::uint32_t pitch = 0;
  std::uint64_t slicePitch = 0;  // read only when the level has more than one slice
};

enum class DdsHeader : std::uint8_t {
  kLegacy,  // the format in the pixel format block (what the loader's reader and convert use); DX10
            // for a format the block cannot name
  kDx10,    // the pixel format block points to the DX10 header, which names the DXGI format
};

struct DdsTexture {
  std::uint32_t format = 0;               // a code of the format table (legacy or pipeline row)
  std::uint32_t width = 0;                // of level 0; level i is max(1, width >> i)
  std::uint32_t height = 0;               // likewise
  std::span<const DdsLevel> levels;       // face by face, level 0 first, at most the full chain each
  const PALETTEENTRY* palette = nullptr;  // 256 entries for P8 and A8P8; null: opaque white
  std::uint32_t depth = 1;                // slices of a volume's level 0; level i has max(1, depth >> i)
  bool cube = false;                      // six square faces in the order +X, -X, +Y, -Y, +Z, -Z
  DdsHeader header = DdsHeader::kLegacy;
  bool srgb = false;           // DX10: the colour is sRGB-encoded (the format's _SRGB twin)
  bool premultiplied = false;  // DX10: the colour is multiplied by alpha (always so for DXT2, DXT4)
  // Layers of an array (levels come layer by layer); more than one needs the DX10 header, which
  // the texture then gets whichever is asked for.
  std::uint32_t layers = 1;
};

// A DDS file as pieces, without copying the pixels: its header bytes (the magic, the header, the
// DX10 header and the palette when there are ones), then the packed rows of every level as ranges
// of the texture's memory in file order (rows that follow each other in memory are one range).
// The file is `headers` followed by each range of `pixels`; the ranges point into the memory of
// the texture's levels, which must outlive them.
struct DdsPieces {
  std::vector<std::uint8_t> headers;
  std::vector<std::span<const std::uint8_t>> pixels;

  // The whole file in order: the headers, then the pixel ranges; valid while this object is.
  std::vector<std::span<const std::uint8_t>> InOrder() const;
};

// Fills *pieces (replaced). Returns an empty string on success, else one sentence naming what the
// texture or header cannot be.
std::string PlanDdsPieces(const DdsTexture& texture, DdsPieces* pieces);

// The whole file into *file (replaced): the pieces joined. Returns what PlanDdsPieces returns, or
// a sentence saying that memory ran out.
std::string EncodeDds(const DdsTexture& texture, std::vector<std::uint8_t>* file);

// The pieces written to `path` through an AtomicFile (no partial file on failure).
std::string WriteDds(const std::string& path, const DdsTexture& texture);

}  // namespace imageio
