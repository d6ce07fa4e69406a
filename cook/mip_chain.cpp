#include "cook/mip_chain.h"

#include <algorithm>
#include <bit>
#include <string>

#include "cook/cook_error.h"
#include "cook/coverage.h"
#include "cook/normal_map.h"

namespace cook {
namespace {

Size3 SurfaceSize(const Surface& surface) {
  if (surface.empty()) throw CookError("mip chain: the surface has no slices");
  for (const Image& s : surface)
    if (s.Width() != surface[0].Width() || s.Height() != surface[0].Height() || s.FloatCount() == 0)
      throw CookError("mip chain: slices differ in size or are empty");
  CheckVolumeSize(surface[0].Width(), surface[0].Height(), surface.size(), "mip chain");
  return {surface[0].Width(), surface[0].Height(), std::uint32_t(surface.size())};
}

// What a level looks like to its user: alpha scaled to level 0's coverage, colour premultiplied.
Surface Finish(const Surface& filtered, std::optional<float> coverageReference, double coverageTarget,
               bool premultiply) {
  Surface out = filtered;
  if (coverageReference) ScaleAlpha(out, CoverageScale(out, *coverageReference, coverageTarget));
  if (premultiply)
    for (Image& slice : out) {
      float* p = slice.Data();
      for (std::size_t i = 0; i < slice.FloatCount(); i += kChannels) {
        p[i] *= p[i + 3];
        p[i + 1] *= p[i + 3];
        p[i + 2] *= p[i + 3];
      }
    }
  return out;
}

}  // namespace

std::uint32_t FullChainLevels(Size3 size) {
  return std::uint32_t(std::bit_width(std::max({size.width, size.height, size.depth, 1u})));
}

Size3 LevelSize(Size3 size, std::uint32_t level) {
  auto side = [level](std::uint32_t s) { return level >= 32 ? 1u : std::max(1u, s >> level); };
  return {side(size.width), side(size.height), side(size.depth)};
}

std::vector<Surface> BuildMipChain(const Surface& level0, const MipOptions& options) {
  const Size3 size = SurfaceSize(level0);
  const std::optional<float> reference = options.coverageReference;
  if (reference && !(*reference > 0.0f && *reference <= 1.0f))
    throw CookError("mip chain: coverage reference " + std::to_string(*reference) + " is outside (0, 1]");
  const std::uint32_t full = FullChainLevels(size);
  const std::uint32_t count = options.levels == 0 ? full : std::min(options.levels, full);

  // Each level is filtered from the level above, not from level 0. Filtering every level from level 0
  // would read all of level 0 once per level, with a kernel 2^n times as wide at level n (a 6 * 2^n
  // tap Lanczos-3); the cascade reads level 0 once and each smaller level once, 4/3 of level 0 in
  // all, with the same few taps at every step. For the box filter on even sizes the two give the same
  // average (a 2 x 2 box of 2 x 2 boxes is the 4 x 4 box); on odd sizes each step still covers every
  // pixel of the level above, so nothing is dropped, though the weights differ slightly from one wide
  // box. The cascade carries the filtered data before coverage scaling and premultiplication, so
  // neither compounds from level to level; normal maps cascade renormalised, as each level is shown.
  Surface current = level0;
  if (options.filter.normalMap)
    for (Image& slice : current) Renormalise(slice);
  const double target = reference ? AlphaCoverage(current, *reference) : 0.0;
  const bool finishes = options.premultiply || reference;  // else a level is shown as filtered

  std::vector<Surface> chain;
  chain.reserve(count);
  if (options.premultiply)
    chain.push_back(Finish(current, std::nullopt, target, true));
  else
    chain.push_back(finishes ? current : std::move(current));
  for (std::uint32_t level = 1; level < count; ++level) {
    const Size3 next = LevelSize(size, level);
    Surface filtered =
        FilterSurface(finishes ? current : chain.back(), next.width, next.height, next.depth, options.filter);
    if (!finishes) {
      chain.push_back(std::move(filtered));
      continue;
    }
    chain.push_back(Finish(filtered, reference, target, options.premultiply));
    current = std::move(filtered);
  }
  return chain;
}

}  // namespace cook
