// Resizing from 8-bit RGBA to 8-bit RGBA (--resize, --max-size, --pow2 give the size; size_rules.h).
//
// The result is byte for byte the encoding of FilterSurface on the decoded surface: weighted by
// alpha when asked and the surface is translucent, clamped, and renormalised for normal maps. A single
// image is read through the decoding row source, so it is never held as floats.
#pragma once

#include "cook/mip_chain.h"
#include "cook/rgba8.h"
#include "cook/surface_filter.h"

namespace cook {

// source (one image, or the slices of a volume) resized to size; the caller owns the result.
// Throws CookError for bad sizes or byte counts that do not match them.
Rgba8Surface ResizeRgba8(const Rgba8Surface& source, ColorSpace space, Size3 size, const SurfaceFilter& filter);

}  // namespace cook
