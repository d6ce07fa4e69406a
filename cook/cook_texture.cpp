/*
 * Cooks an 8-bit RGBA texture. The source is checked and prepared in place, and level 0's size
 * comes from the first image and the size rules. Each face is resized only when that size differs,
 * then moved into its mip chain and optionally swizzled. Faces are filtered one at a time with the
 * same options, and translucency is gathered across all of them.
 */
#include "cook/cook_texture.h"

#include "cook/height_to_normal.h"
#include "cook/mip_chain_rgba8.h"
#include "cook/resize_rgba8.h"

#include <algorithm>
#include <utility>

namespace cook {

namespace {

SurfaceFilter Filter(const CookOptions& options, FilterKind kind) {
  SurfaceFilter filter;
  filter.resample.filter = kind;
  filter.resample.addressX = filter.resample.addressY = filter.resample.addressZ = options.addressing;
  filter.resample.threads = options.threads;
  filter.normalMap = options.normalMap;
  return filter;
}

// The source's own changes, made before any filtering: rows reversed, alpha made opaque, heights
// made normals.
void PrepareSource(Rgba8Texture& source, const CookOptions& options) {
  if (!options.flipY && !options.dropAlpha && !options.heightToNormal) return;
  for (Rgba8Surface& face : source.faces)
    for (Rgba8Image& image : face) {
      const std::size_t row = std::size_t{image.width} * 4;
      // A row is width * 4 bytes; rows swap in pairs from the ends inward, leaving the middle row
      // of an odd height in place.
      if (options.flipY)
        for (std::uint32_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
          std::swap_ranges(image.bytes.begin() + top * row, image.bytes.begin() + (top + 1) * row,
                           image.bytes.begin() + bottom * row);
      if (options.dropAlpha)
        for (std::size_t alpha = 3; alpha < image.bytes.size(); alpha += 4) image.bytes[alpha] = 255;
      // Runs after the flip so the slopes follow the final row order. It rewrites only red, green
      // and blue, so an alpha set to 255 just above stays 255.
      if (options.heightToNormal) HeightToNormal(image, *options.heightToNormal, options.addressing);
    }
}

}  // namespace

CookedTexture CookTexture(Rgba8Texture source, const CookOptions& options) {
  CheckTexture(source);
  PrepareSource(source, options);
  const Size2 sourceSize{source.faces[0][0].width, source.faces[0][0].height};
  const Size2 size = ResolveSize(sourceSize, options.size);
  const auto depth = static_cast<std::uint32_t>(source.faces[0].size());

  MipOptions mips;
  mips.filter = Filter(options, options.mipFilter);
  mips.levels = options.levels;
  mips.premultiply = options.premultiply;
  mips.coverageReference = options.coverageReference;

  CookedTexture cooked{source.shape, std::vector<std::vector<Rgba8Surface>>(source.faces.size())};
  bool chainTranslucent = false, swizzledTranslucent = false;
  for (std::size_t f = 0; f < source.faces.size(); ++f) {
    Rgba8Surface& face = source.faces[f];
    if (size != sourceSize)
      face = ResizeRgba8(face, options.space, {size.width, size.height, depth}, Filter(options, options.resizeFilter));
    chainTranslucent |= BuildMipChainRgba8(std::move(face), options.space, mips, cooked.faces[f]);
    if (options.swizzle.IsIdentity()) continue;
    for (Rgba8Surface& level : cooked.faces[f])
      for (Rgba8Image& slice : level) swizzledTranslucent |= ApplySwizzle(options.swizzle, slice);
  }
  // With a swizzle, the chain's verdict is replaced by what the swizzled levels report, since
  // their alpha may differ.
  cooked.translucent = options.swizzle.IsIdentity() ? chainTranslucent : swizzledTranslucent;
  return cooked;
}

}  // namespace cook
