// Writes textures as KTX2 files: every level of a plain texture, cube map, volume or array in a format
// of the table that has a VkFormat, with its data format descriptor, the key/value data
// KTXorientation, KTXswizzle (luminance rows, stored as red), KTXwriter and, with Zstandard
// supercompression, KTXwriterScParams. Level 0 comes first in the level index, the smallest
// level first in the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imageio/dds_writer.h"
#include "pixel/format_table.h"

namespace imageio {

inline constexpr int kKtx2ZstdLevelMin = 1, kKtx2ZstdLevelMax = 22;

struct Ktx2Texture {
  std::uint32_t format = 0;           // a code of the format table with a VkFormat
  std::uint32_t width = 0;            // of level 0; level i is max(1, width >> i)
  std::uint32_t height = 0;           // likewise
  std::uint32_t depth = 1;            // slices of a volume's level 0
  bool cube = false;                  // six square faces in the order +X, -X, +Y, -Y, +Z, -Z
  std::span<const DdsLevel> levels;   // as the DDS writer takes them: face by face, level 0 first
  bool srgb = false;                  // the colour is sRGB-encoded (the format's _SRGB VkFormat)
  bool premultiplied = false;         // the colour is multiplied by alpha (always so for DXT2, DXT4)
  int zstdLevel = 0;                  // 0: no supercompression; 1 to 22: Zstandard at that level
  std::string_view writer;            // the KTXwriter value: tool name and version
  std::uint32_t layers = 0;           // of an array (levels come layer by layer); 0: not an array
};

// A KTX2 file as pieces: the header bytes (header, level index, descriptor, key/value data),
// then the levels smallest first, each after its padding. Raw levels are ranges of the texture's
// memory, which must outlive the pieces; compressed levels are held here.
struct Ktx2Pieces {
  std::vector<std::uint8_t> headers;
  std::vector<std::vector<std::uint8_t>> compressed;
  std::vector<std::span<const std::uint8_t>> inOrder;  // the whole file in order
};

// Why a format cannot be written in KTX2 ("P8 has no VkFormat; the nearest format with one is
// A8R8G8B8"), or an empty string when it can.
std::string WhyNotKtx2(std::uint32_t format);

// Fills *pieces (replaced). Returns an empty string on success, else one sentence naming what the
// texture cannot be.
std::string PlanKtx2Pieces(const Ktx2Texture& texture, Ktx2Pieces* pieces);

// The whole file into *file (replaced); what PlanKtx2Pieces returns, or that memory ran out.
std::string EncodeKtx2(const Ktx2Texture& texture, std::vector<std::uint8_t>* file);

}  // namespace imageio
