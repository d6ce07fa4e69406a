#include "cook/cook_texture.h"

#include "cook/mip_chain_rgba8.h"
#include "cook/resize_rgba8.h"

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

}  // namespace

CookedTexture CookTexture(const Rgba8Texture& source, const CookOptions& options) {
  CheckTexture(source);
  const Rgba8Image& first = source.faces[0][0];
  const Size2 size = ResolveSize({first.width, first.height}, options.size);
  const auto depth = static_cast<std::uint32_t>(source.faces[0].size());

  MipOptions mips;
  mips.filter = Filter(options, options.mipFilter);
  mips.levels = options.levels;
  mips.premultiply = options.premultiply;
  mips.coverageReference = options.coverageReference;

  CookedTexture cooked{source.shape, std::vector<std::vector<Rgba8Surface>>(source.faces.size())};
  for (std::size_t f = 0; f < source.faces.size(); ++f) {
    const Rgba8Surface& face = source.faces[f];
    if (size == Size2{first.width, first.height}) {
      BuildMipChainRgba8(face, options.space, mips, cooked.faces[f]);
    } else {
      const Rgba8Surface resized =
          ResizeRgba8(face, options.space, {size.width, size.height, depth}, Filter(options, options.resizeFilter));
      BuildMipChainRgba8(resized, options.space, mips, cooked.faces[f]);
    }
    for (Rgba8Surface& level : cooked.faces[f])
      for (Rgba8Image& slice : level) ApplySwizzle(options.swizzle, slice);
  }
  return cooked;
}

}  // namespace cook
