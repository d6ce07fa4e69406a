// One filtering step of a surface, shared by resizing and by every mip level: resample (weighted by
// alpha when asked and the surface has translucent pixels), clamp every channel to 0..1 (so the
// ringing of a windowed kernel never feeds the next step; for HDR colour alpha only), and
// renormalise normal maps.
#pragma once

#include <cstdint>

#include "cook/image.h"
#include "cook/resample.h"
#include "cook/row_source.h"

namespace cook {

struct SurfaceFilter {
  ResampleOptions resample;
  bool alphaWeighted = true;  // colour weighted by alpha (alpha_weighting.h)
  bool normalMap = false;     // renormalise x, y, z after filtering; normal maps are never alpha weighted
  bool hdrColour = false;     // colour is HDR data: any value is kept, only alpha is clamped
};

// source filtered to width x height x depth; the caller owns the result. Throws CookError for bad
// sizes (every slice of source must have the same size).
Surface FilterSurface(const Surface& source, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                      const SurfaceFilter& filter);

// A 2D source's rows filtered to width x height, as FilterSurface does; translucent says whether
// some source alpha is below 1. The caller owns the result.
Image FilterRows(const RowSource& source, bool translucent, std::uint32_t width, std::uint32_t height,
                 const SurfaceFilter& filter);

// Clamps every channel of every slice to 0..1, in place (NaN becomes 0); with alphaOnly, alpha alone.
void ClampToUnit(Surface& surface, bool alphaOnly = false);

}  // namespace cook
