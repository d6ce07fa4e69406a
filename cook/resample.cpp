/*
 * Resamples float images with separable weights. For each destination row, SumRows adds the
 * vertical taps' source rows into one row of source width, then SumColumns reduces it to each
 * destination pixel through the horizontal taps. ResampleFrom checks the sizes, estimates a row
 * cost and splits destination rows across threads; each block has its own RowCache and scratch
 * rows. In alpha-weighted mode an unweighted row is built lazily, in 64-column blocks, only for
 * pixels whose summed alpha is not positive. ResampleVolume first blends source slices along
 * depth, then resamples each blend like a single image.
 */
#include "cook/resample.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "cook/cook_error.h"
#include "cook/parallel_rows.h"

namespace cook {
namespace {

// One pixel's four channels as a vector: the compiler emits one SIMD operation where the scalar
// code has four, each lane doing exactly the scalar operation.
typedef float Pixel4 __attribute__((vector_size(16)));

// memcpy reads the four floats without needing the row pointer to have the vector's 16-byte
// alignment.
Pixel4 Load(const float* p) {
  Pixel4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Sums, for columns [first, last), the source rows of one destination row's vertical taps into
// combined: each sum starts at 0 and adds its taps in order (the first tap is stored as 0 + w * v,
// the same operation, so the row needs no clearing pass). Weighted by alpha, colour is premultiplied
// as it is summed.
template <bool kAlphaWeighted>
void SumRows(const RowSource& source, RowCache& cache, std::span<const Tap> taps, std::size_t first, std::size_t last,
             Pixel4* combined) {
  constexpr Pixel4 kZero{0.0f, 0.0f, 0.0f, 0.0f};
  auto term = [](float w, const float* p) {
    const Pixel4 v = Load(p);
    // Colour lanes are multiplied by alpha and the alpha lane by 1, so pixel (0.5, 0.2, 0, 0.5) at
    // weight 1 adds (0.25, 0.1, 0, 0.5).
    if constexpr (kAlphaWeighted) return w * (v * Pixel4{v[3], v[3], v[3], 1.0f});  // alpha times 1 is alpha
    return w * v;
  };
  // With no taps the loop below never writes, so the columns are zeroed here instead.
  if (taps.empty()) std::fill(combined + first, combined + last, kZero);
  for (std::size_t k = 0; k < taps.size(); ++k) {
    const float* row = source.Row(taps[k].index, cache);
    const float w = taps[k].weight;
    if (k == 0)
      for (std::size_t x = first; x < last; ++x) combined[x] = kZero + term(w, row + x * kChannels);
    else
      for (std::size_t x = first; x < last; ++x) combined[x] += term(w, row + x * kChannels);
  }
}

Pixel4 SumColumns(std::span<const Tap> taps, const std::vector<Pixel4>& combined) {
  Pixel4 sum{0.0f, 0.0f, 0.0f, 0.0f};
  // t.index is a source column, so combined must hold a sum for every column the horizontal taps
  // name.
  for (const Tap& t : taps) sum += t.weight * combined[t.index];
  return sum;
}

// Straight sums for the pixels without alpha are made in blocks of this many columns, only where
// such a pixel's taps fall.
constexpr std::size_t kStraightBlock = 64;

void ResampleRows(const RowSource& source, const AxisWeights& horizontal, const AxisWeights& vertical,
                  ResampleMode mode, Image& destination, std::uint32_t firstRow, std::uint32_t lastRow) {
  const std::size_t width = source.Width();
  // These buffers belong to one call, and so to one thread's block; straight is only allocated the
  // first time some pixel's summed alpha is not positive.
  std::vector<Pixel4> combined(width), straight;
  std::vector<std::uint8_t> straightReady;  // per block of columns, for the current row
  RowCache cache;
  for (std::uint32_t y = firstRow; y < lastRow; ++y) {
    // The same vertical taps feed the straight sums below, so both rows mix the same source rows
    // with the same weights.
    const std::span<const Tap> rows = vertical.Taps(y);
    if (mode.alphaWeighted)
      SumRows<true>(source, cache, rows, 0, width, combined.data());
    else
      SumRows<false>(source, cache, rows, 0, width, combined.data());
    bool straightUsed = false;
    float* out = destination.Row(y);
    for (std::uint32_t x = 0; x < destination.Width(); ++x, out += kChannels) {
      const std::span<const Tap> columns = horizontal.Taps(x);
      const Pixel4 sum = SumColumns(columns, combined);
      // The sum is stored as is first; in alpha-weighted mode the colour lanes are then
      // overwritten, and alpha stays the summed alpha.
      std::memcpy(out, &sum, sizeof sum);
      if (mode.alphaWeighted) {
        const float a = sum[3];
        // A NaN alpha also takes the else branch, because the comparison is false.
        if (a > 0.0f) {
          // Dividing by the summed alpha undoes the premultiplication, e.g. sums (0.25, 0.1, 0,
          // 0.5) give colour (0.5, 0.2, 0).
          out[0] = sum[0] / a, out[1] = sum[1] / a, out[2] = sum[2] / a;
        } else {
          if (straight.empty()) {
            straight.resize(width);
            straightReady.assign((width + kStraightBlock - 1) / kStraightBlock, 0);
          }
          for (const Tap& t : columns) {
            // Each tap's column picks the 64-column block of straight sums it needs; e.g. column
            // 130 is in block 2, which covers columns 128..191, clipped to the width.
            const std::size_t block = t.index / kStraightBlock;
            if (straightReady[block]) continue;
            SumRows<false>(source, cache, rows, block * kStraightBlock, std::min(width, (block + 1) * kStraightBlock),
                           straight.data());
            straightReady[block] = 1;
            straightUsed = true;
          }
          const Pixel4 plain = SumColumns(columns, straight);
          out[0] = plain[0], out[1] = plain[1], out[2] = plain[2];
        }
      }
      if (mode.clampToUnit)
        for (int c = mode.hdrColour ? 3 : 0; c < 4; ++c) out[c] = out[c] > 0.0f ? std::min(out[c], 1.0f) : 0.0f;
    }
    // Straight sums hold only this row's vertical taps, so the ready flags are cleared before the
    // next row whenever a block was filled.
    if (straightUsed) std::fill(straightReady.begin(), straightReady.end(), 0);
  }
}

}  // namespace

void ResampleFrom(const RowSource& source, const AxisWeights& horizontal, const AxisWeights& vertical, unsigned threads,
                  ResampleMode mode, Image& destination) {
  if (horizontal.SourceSize() != source.Width() || vertical.SourceSize() != source.Height() ||
      horizontal.DestinationSize() != destination.Width() || vertical.DestinationSize() != destination.Height())
    throw CookError("resample: weights do not match the image sizes");
  // Cost of one row is the source width times 4 channels times the average vertical taps (integer,
  // plus one), plus 4 times all horizontal taps. E.g. width 1024, 3072 vertical taps over 512 rows
  // and 2048 horizontal taps give 1024*4*7 + 2048*4 = 36864.
  const std::uint64_t rowCost =
      std::uint64_t(source.Width()) * kChannels * (vertical.TapCount() / destination.Height() + 1) +
      std::uint64_t(horizontal.TapCount()) * kChannels;
  ForEachRowBlock(destination.Height(), threads, rowCost, [&](std::uint32_t first, std::uint32_t last) {
    ResampleRows(source, horizontal, vertical, mode, destination, first, last);
  });
}

void ResampleWith(const Image& source, const AxisWeights& horizontal, const AxisWeights& vertical, unsigned threads,
                  Image& destination) {
  // The default mode sums without alpha weighting or clamping.
  ResampleFrom(ImageRows(source), horizontal, vertical, threads, {}, destination);
}

Image Resample(const Image& source, std::uint32_t width, std::uint32_t height, const ResampleOptions& resample) {
  CheckImageSize(width, height, "resample");
  const AxisWeights horizontal(source.Width(), width, resample.filter, resample.addressX);
  const AxisWeights vertical(source.Height(), height, resample.filter, resample.addressY);
  // kUnset is enough because the row loop writes every pixel of every destination row.
  Image destination(width, height, Image::Fill::kUnset);
  ResampleWith(source, horizontal, vertical, resample.threads, destination);
  return destination;
}

std::vector<Image> ResampleVolume(const std::vector<Image>& slices, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t depth, const ResampleOptions& resample) {
  if (slices.empty()) throw CookError("resample: volume has no slices");
  for (const Image& s : slices)
    if (s.Width() != slices[0].Width() || s.Height() != slices[0].Height())
      throw CookError("resample: volume slices differ in size");
  CheckVolumeSize(width, height, depth, "resample");
  const AxisWeights horizontal(slices[0].Width(), width, resample.filter, resample.addressX);
  const AxisWeights vertical(slices[0].Height(), height, resample.filter, resample.addressY);
  const AxisWeights deep(std::uint32_t(slices.size()), depth, resample.filter, resample.addressZ);
  std::vector<Image> result;
  result.reserve(depth);
  Image combined;  // made on the first slice that needs it
  for (std::uint32_t z = 0; z < depth; ++z) {
    result.emplace_back(width, height, Image::Fill::kUnset);
    const std::span<const Tap> taps = deep.Taps(z);
    // A lone tap of weight exactly 1 makes the slice equal to one source slice, so the blend is
    // skipped and that slice is resampled directly.
    if (taps.size() == 1 && taps[0].weight == 1.0f) {  // a lone full-weight tap passes its slice through
      ResampleWith(slices[taps[0].index], horizontal, vertical, resample.threads, result.back());
      continue;
    }
    // The blend buffer is allocated once at source slice size and reused. It is cleared for every
    // slice because the taps accumulate into it.
    if (combined.FloatCount() == 0) combined = Image(slices[0].Width(), slices[0].Height());
    std::fill(combined.Data(), combined.Data() + combined.FloatCount(), 0.0f);
    for (const Tap& t : taps) {
      const float* slice = slices[t.index].Data();
      float* acc = combined.Data();
      // Accumulating from 0 in tap order follows the same summing rule as the row and column
      // passes.
      for (std::size_t i = 0; i < combined.FloatCount(); ++i) acc[i] += t.weight * slice[i];
    }
    ResampleWith(combined, horizontal, vertical, resample.threads, result.back());
  }
  return result;
}

}  // namespace cook
