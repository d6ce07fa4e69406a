// What `plenvora-tex cook` does with each texture, from its options: the pipeline's options, the
// output format and encoder settings, the DDS header, the PNG level and the KTX2 supercompression.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bcn/bcn.h"
#include "cook/cook_texture.h"
#include "imageio/dds_writer.h"
#include "imageio/png_writer.h"
#include "tools/output_kind.h"

namespace tools {

// The option values as given on the command line.
struct CookRequest {
  std::optional<std::uint32_t> levels, maxSize, level, pngZlibLevel, jobs, zstd, alphaThreshold;
  std::optional<std::string_view> format, quality, weights, resize, pow2, resizeFilter, mipFilter, address, coverage,
      swizzle, dds, output, heightToNormal, exposure;
  bool noMips = false, linear = false, premultiply = false, normalMap = false, cube = false, array = false;
  bool flipY = false, noAlpha = false;
};

struct CookSettings {
  cook::CookOptions pipeline;
  std::optional<std::uint32_t> format;  // nullopt: A8R8G8B8, X8R8G8B8 for an opaque texture, RGBA16F for HDR
  bcn::Options blocks;                  // quality and weights of the block formats
  imageio::DdsHeader header = imageio::DdsHeader::kLegacy;
  std::uint32_t pngLevel = 0;              // the level a .png output shows
  imageio::PngCompression pngCompression;  // how hard a .png output is compressed
  int zstdLevel = 0;                       // Zstandard level of a .ktx2 output; 0: not supercompressed
};

// The kinds of output a batch writes.
struct OutputKindsUsed {
  bool dds = false, png = false, ktx2 = false, astc = false;
};

// The settings the options ask for, checked against each other; an empty string, or the one-line
// usage problem.
std::string ToCookSettings(const CookRequest& request, CookSettings* settings);

// The options that only one kind of output takes, and the format, checked against the kinds the
// batch writes; an empty string, or the one-line usage problem.
std::string CheckOutputKinds(const CookRequest& request, const CookSettings& settings, OutputKindsUsed used);

// The format table code of a name: any row's name in any case, or the aliases BC1 = DXT1,
// BC2 = DXT3, BC3 = DXT5, BC4 = ATI1, BC5 = ATI2; nullopt otherwise.
std::optional<std::uint32_t> CookFormatFromName(std::string_view name);

// The format a texture is written in: the asked one, or A8R8G8B8 (X8R8G8B8 without translucency,
// except in KTX2, which has no VkFormat for it).
std::uint32_t OutputFormat(const CookSettings& settings, OutputKind kind, bool translucent);

// The rows that hold linear values of any range (the float rows) or 16 bits a channel: cook writes
// them from its float pipeline, HDR sources only into them.
bool IsFloatPipelineFormat(std::uint32_t format);

}  // namespace tools
