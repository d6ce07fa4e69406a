/*
 * Cooks a float texture. The source is checked and prepared in place, level 0's size is resolved
 * from the first image, and each face is resized if needed, given its mip chain and optionally
 * swizzled. Colour filtering runs with hdrColour set on both the resize and the mip filter. The
 * result is marked translucent if any level of any face has alpha below 1 after the swizzle.
 */
#include "cook/cook_float_texture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cook/alpha_weighting.h"
#include "cook/size_rules.h"
#include "cook/swizzle.h"

namespace cook {

namespace {

// The source's own changes, made before any filtering: exposure, rows reversed, alpha clamped to
// 0..1 as the pipeline holds it (an OpenEXR alpha may be anything) or made opaque.
void PrepareSource(FloatTexture& source, const CookOptions& options) {
  const float scale = std::exp2(options.exposure);  // exact for whole stops
  for (Surface& face : source.faces)
    for (Image& image : face) {
      const std::size_t row = std::size_t{image.Width()} * kChannels;
      if (options.flipY)
        for (std::uint32_t top = 0, bottom = image.Height() - 1; top < bottom; ++top, --bottom)
          std::swap_ranges(image.Row(top), image.Row(top) + row, image.Row(bottom));
      float* p = image.Data();
      for (std::size_t i = 0; i < image.FloatCount(); i += kChannels) {
        p[i] *= scale, p[i + 1] *= scale, p[i + 2] *= scale;
        // NaN fails the > 0 test and becomes 0; for example 1.7 becomes 1 and -0.2 becomes 0.
        p[i + 3] = options.dropAlpha ? 1.0f : p[i + 3] > 0.0f ? std::min(p[i + 3], 1.0f) : 0.0f;
      }
    }
}

bool AnyTranslucency(const std::vector<Surface>& levels) {
  return std::any_of(levels.begin(), levels.end(), [](const Surface& level) { return HasTranslucency(level); });
}

}  // namespace

CookedFloatTexture CookFloatTexture(FloatTexture source, const CookOptions& options) {
  CheckTexture(source);
  PrepareSource(source, options);
  const Image& first = source.faces[0][0];
  const Size2 sourceSize{first.Width(), first.Height()};
  const Size2 size = ResolveSize(sourceSize, options.size);
  const auto depth = static_cast<std::uint32_t>(source.faces[0].size());
  SurfaceFilter resize = CookFilter(options, options.resizeFilter);
  MipOptions mips = CookMipOptions(options);
  resize.hdrColour = mips.filter.hdrColour = true;

  CookedFloatTexture cooked{source.shape, std::vector<std::vector<Surface>>(source.faces.size())};
  for (std::size_t f = 0; f < source.faces.size(); ++f) {
    Surface& face = source.faces[f];
    // The resize keeps the face's depth; a face already at the resolved size goes to the chain
    // unchanged.
    if (size != sourceSize) face = FilterSurface(face, size.width, size.height, depth, resize);
    cooked.faces[f] = BuildMipChain(face, mips);
    if (!options.swizzle.IsIdentity())
      for (Surface& level : cooked.faces[f])
        for (Image& slice : level) ApplySwizzle(options.swizzle, slice);
    // Checked after the swizzle, so it reflects the alpha the cooked levels actually hold.
    cooked.translucent = cooked.translucent || AnyTranslucency(cooked.faces[f]);
  }
  return cooked;
}

}  // namespace cook
