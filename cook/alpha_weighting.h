// Resampling weighted by alpha, so transparent pixels lend no colour to their neighbours.
//
// Colour is resampled premultiplied (rgb * a) beside alpha and divided by the resampled alpha:
// each source pixel's colour counts in proportion to its weight times its alpha. Where the
// resampled alpha is not above 0 (every tap transparent, or negative lobes cancelling the rest)
// there is no weighted colour to divide out; those pixels take the plain, unweighted resample of
// the colour instead, so a fully transparent area keeps the average of its own colours rather
// than turning black, and bilinear sampling at its edges shows no dark fringe.
#pragma once

#include <cstdint>

#include "cook/image.h"
#include "cook/resample.h"

namespace cook {

// True when some pixel's alpha is below 1 (weighting by all-ones alpha is the plain resample).
bool HasTranslucency(const Surface& surface);

// The surface resampled to width x height x depth with alpha-weighted colour; alpha itself is
// resampled plainly. Values are not clamped. The caller owns the result. A single image takes the
// fused passes of resample.h; their result equals premultiplying a copy, resampling it, dividing and
// resampling the straight colour for the pixels without alpha, bit for bit.
Surface ResampleAlphaWeighted(const Surface& source, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                              const ResampleOptions& resample);

}  // namespace cook
