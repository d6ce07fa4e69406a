/*
 * Builds an 8-bit mip chain. A surface of several slices is decoded to floats, chained by
 * BuildMipChain and encoded level by level. A single image is read through Rgba8Rows for level 1,
 * with its coverage target and translucency found in one pass over its alpha bytes. Each later
 * level is filtered from the float level above, and is scaled and premultiplied only in the bytes
 * written.
 */
#include "cook/mip_chain_rgba8.h"

#include <algorithm>

#include "cook/cook_error.h"
#include "cook/coverage.h"
#include "cook/row_source.h"
#include "cook/surface_filter.h"

namespace cook {
namespace {

// Encodes a level as Finish in mip_chain.cpp shows it: alpha scaled (clamped to 1), then colour
// premultiplied, one row at a time. Returns whether some alpha byte is below 255.
bool EncodeLevel(const Image& level, float alphaScale, bool premultiply, ColorSpace space, Rgba8Image& out) {
  ResizeRgba8Image(out, level.Width(), level.Height());
  // With nothing to change, the whole level is encoded in one call without a scratch row.
  if (alphaScale == 1.0f && !premultiply)
    return ImageToRgba8(level, space, out.bytes.data(), std::size_t(level.Width()) * kChannels);
  bool translucent = false;
  Image row(level.Width(), 1, Image::Fill::kUnset);
  for (std::uint32_t y = 0; y < level.Height(); ++y) {
    const float* in = level.Row(y);
    float* p = row.Data();
    for (std::size_t i = 0; i < row.FloatCount(); i += kChannels) {
      // With scale 2, alpha 0.6 clamps to 1.0; with premultiplication, colour 0.8 under alpha 0.5
      // is written as 0.4.
      const float a = std::min(1.0f, in[i + 3] * alphaScale);
      const float k = premultiply ? a : 1.0f;
      p[i] = premultiply ? in[i] * k : in[i];
      p[i + 1] = premultiply ? in[i + 1] * k : in[i + 1];
      p[i + 2] = premultiply ? in[i + 2] * k : in[i + 2];
      p[i + 3] = a;
    }
    translucent |= ImageToRgba8(row, space, out.bytes.data() + std::size_t(y) * level.Width() * kChannels,
                                std::size_t(level.Width()) * kChannels);
  }
  return translucent;
}

// Volumes and several slices: decode, chain in floats, encode.
bool ChainThroughFloats(const Rgba8Surface& level0, ColorSpace space, const MipOptions& options,
                        std::vector<Rgba8Surface>& levels) {
  Surface decoded;
  for (const Rgba8Image& s : level0) decoded.push_back(ImageFromRgba8Image(s, space));
  const std::vector<Surface> chain = BuildMipChain(decoded, options);
  levels.resize(chain.size());
  bool translucent = false;
  for (std::size_t n = 0; n < chain.size(); ++n) {
    levels[n].resize(chain[n].size());
    // BuildMipChain's levels are already coverage-scaled and premultiplied, so they are encoded as
    // they are; scaling or premultiplying here would apply both twice.
    for (std::size_t z = 0; z < chain[n].size(); ++z)
      translucent |= EncodeLevel(chain[n][z], 1.0f, false, space, levels[n][z]);
  }
  return translucent;
}

}  // namespace

bool BuildMipChainRgba8(Rgba8Surface level0, ColorSpace space, const MipOptions& options,
                        std::vector<Rgba8Surface>& levels) {
  for (const Rgba8Image& s : level0) CheckRgba8Image(s);
  // Any slice count other than one, zero included, goes through BuildMipChain, which refuses an
  // empty surface.
  if (level0.size() != 1) return ChainThroughFloats(level0, space, options, levels);
  const std::optional<float> reference = options.coverageReference;
  // Checked here because the single-image path below never reaches BuildMipChain's own check.
  if (reference && !(*reference > 0.0f && *reference <= 1.0f))
    throw CookError("mip chain: coverage reference outside (0, 1]");
  Rgba8Image& source = level0[0];
  const Size3 size{source.width, source.height, 1};
  const Rgba8Rows rows(source.bytes.data(), size.width, size.height, std::size_t(size.width) * kChannels, space,
                       options.filter.normalMap);
  const std::uint32_t full = FullChainLevels(size);
  const std::uint32_t count = options.levels == 0 ? full : std::min(options.levels, full);
  levels.resize(count);
  for (Rgba8Surface& level : levels) level.resize(1);

  bool translucent = false;
  std::size_t covered = 0;
  for (std::size_t i = 3; i < source.bytes.size(); i += kChannels) {
    translucent |= source.bytes[i] != 255;
    if (reference && std::min(1.0f, float(source.bytes[i]) / 255.0f) >= *reference) ++covered;
  }
  // The fraction of level 0's pixels whose alpha reaches the reference: 12 of 16 pixels at or
  // above 0.5 gives 0.75; without a reference it is 0 and unused.
  const double target = double(covered) / (double(size.width) * size.height);

  // Level 1 reads the source rows through `rows`; taking the source's bytes for level 0 keeps them
  // where they are.
  Rgba8Image& first = levels[0][0];
  bool chainTranslucent = translucent;
  if (!options.filter.normalMap && !options.premultiply) {
    // rows still points into these bytes for level 1, so first must not be resized or rewritten
    // before the loop below.
    first = std::move(source);
  } else {
    // Level 0 is rewritten from the rows decoded by Rgba8Rows, premultiplied if asked, so its
    // translucency is counted afresh from what is written; coverage scaling is never applied to
    // level 0.
    chainTranslucent = false;
    Image decodedRow(size.width, 1);
    Rgba8Image encodedRow;
    ResizeRgba8Image(first, size.width, size.height);
    RowCache cache;
    for (std::uint32_t y = 0; y < size.height; ++y) {
      std::copy_n(rows.Row(y, cache), decodedRow.FloatCount(), decodedRow.Data());
      chainTranslucent |= EncodeLevel(decodedRow, 1.0f, options.premultiply, space, encodedRow);
      std::copy(encodedRow.bytes.begin(), encodedRow.bytes.end(),
                first.bytes.begin() + std::ptrdiff_t(y) * size.width * kChannels);
    }
  }

  // Each level from the level above, as BuildMipChain explains; level 1 reads the 8-bit rows.
  Surface current;
  for (std::uint32_t level = 1; level < count; ++level) {
    const Size3 next = LevelSize(size, level);
    if (level == 1) {
      current.clear();
      // FilterRows gets the source's translucency, not that of the rewritten level 0.
      current.push_back(FilterRows(rows, translucent, next.width, next.height, options.filter));
    } else {
      current = FilterSurface(current, next.width, next.height, 1, options.filter);
    }
    // current keeps the filtered values and only the written bytes are scaled and premultiplied,
    // so the next level filters unscaled data; each level's scale is found against the same
    // level-0 target.
    const float scale = reference ? CoverageScale(current, *reference, target) : 1.0f;
    chainTranslucent |= EncodeLevel(current[0], scale, options.premultiply, space, levels[level][0]);
  }
  return chainTranslucent;
}

}  // namespace cook
