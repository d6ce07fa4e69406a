// The separable resampler: any size to any size, per-axis addressing, four float channels.
//
// Each destination row is made in two passes over precomputed AxisWeights: the vertical taps
// combine whole source rows into one row of source width, then the horizontal taps reduce that row
// to the destination width; both work on a pixel's four channels as one four-lane vector whose lanes
// do exactly the scalar operations. Every sum starts at 0 and adds its taps in list order, so the
// result is exactly that of the plain nested loops
//   out(x, y) = sum over tx of wx * (sum over ty of wy * src(tx, ty))
// whatever the thread count (rows are split between threads, never a sum).
#pragma once

#include <cstdint>
#include <vector>

#include "cook/axis_weights.h"
#include "cook/filter_kernels.h"
#include "cook/image.h"
#include "cook/row_source.h"

namespace cook {

struct ResampleOptions {
  FilterKind filter = FilterKind::kBox;
  Addressing addressX = Addressing::kClamp, addressY = Addressing::kClamp, addressZ = Addressing::kClamp;
  unsigned threads = 0;  // 0: one per core
};

// source resampled to width x height; the caller owns the result. Throws CookError for bad sizes.
Image Resample(const Image& source, std::uint32_t width, std::uint32_t height, const ResampleOptions& resample);

// What the passes do besides summing. alphaWeighted: colour is summed premultiplied by alpha and
// divided by the summed alpha, and a pixel whose summed alpha is not above 0 takes the unweighted
// sums of its colour (see alpha_weighting.h). clampToUnit: every channel is clamped to 0..1 (NaN
// to 0) as it is stored; with hdrColour only alpha is, colour keeps any value (HDR data).
struct ResampleMode {
  bool alphaWeighted = false;
  bool clampToUnit = false;
  bool hdrColour = false;
};

// source's rows resampled with prebuilt weights into destination, which must already have the
// destination size of the weights. The source (and what it reads) must outlive the call.
void ResampleFrom(const RowSource& source, const AxisWeights& horizontal, const AxisWeights& vertical, unsigned threads,
                  ResampleMode mode, Image& destination);

// source resampled with prebuilt weights into destination, which must already have the
// destination size of the weights (horizontal: source width to destination width).
void ResampleWith(const Image& source, const AxisWeights& horizontal, const AxisWeights& vertical, unsigned threads,
                  Image& destination);

// A volume (equal-sized slices) resampled to width x height x depth: each destination slice is the
// depth taps' weighted sum of source slices (starting at 0, in tap order), then resampled as above.
std::vector<Image> ResampleVolume(const std::vector<Image>& slices, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t depth, const ResampleOptions& resample);

}  // namespace cook
