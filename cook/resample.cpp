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

Pixel4 Load(const float* p) {
  Pixel4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Sums the source rows of one destination row's vertical taps into combined, each sum from 0 in tap
// order; weighted by alpha, colour is premultiplied as it is summed.
void SumRows(const RowSource& source, RowCache& cache, std::span<const Tap> taps, bool alphaWeighted,
             std::vector<Pixel4>& combined) {
  std::fill(combined.begin(), combined.end(), Pixel4{0.0f, 0.0f, 0.0f, 0.0f});
  const std::size_t width = combined.size();
  for (const Tap& t : taps) {
    const float* row = source.Row(t.index, cache);
    const float w = t.weight;
    if (alphaWeighted) {
      for (std::size_t x = 0; x < width; ++x) {
        const Pixel4 v = Load(row + x * kChannels);
        combined[x] += w * (v * Pixel4{v[3], v[3], v[3], 1.0f});  // colour times alpha; alpha times 1 is alpha
      }
    } else {
      for (std::size_t x = 0; x < width; ++x) combined[x] += w * Load(row + x * kChannels);
    }
  }
}

Pixel4 SumColumns(std::span<const Tap> taps, const std::vector<Pixel4>& combined) {
  Pixel4 sum{0.0f, 0.0f, 0.0f, 0.0f};
  for (const Tap& t : taps) sum += t.weight * combined[t.index];
  return sum;
}

void ResampleRows(const RowSource& source, const AxisWeights& horizontal, const AxisWeights& vertical,
                  ResampleMode mode, Image& destination, std::uint32_t firstRow, std::uint32_t lastRow) {
  std::vector<Pixel4> combined(source.Width());
  std::vector<Pixel4> straight;  // unweighted sums, made for a row only when one of its pixels has no alpha
  RowCache cache;
  for (std::uint32_t y = firstRow; y < lastRow; ++y) {
    SumRows(source, cache, vertical.Taps(y), mode.alphaWeighted, combined);
    bool straightReady = false;
    float* out = destination.Row(y);
    for (std::uint32_t x = 0; x < destination.Width(); ++x, out += kChannels) {
      const Pixel4 sum = SumColumns(horizontal.Taps(x), combined);
      std::memcpy(out, &sum, sizeof sum);
      if (mode.alphaWeighted) {
        const float a = sum[3];
        if (a > 0.0f) {
          out[0] = sum[0] / a, out[1] = sum[1] / a, out[2] = sum[2] / a;
        } else {
          if (!straightReady) {
            straight.resize(combined.size());
            SumRows(source, cache, vertical.Taps(y), false, straight);
            straightReady = true;
          }
          const Pixel4 plain = SumColumns(horizontal.Taps(x), straight);
          out[0] = plain[0], out[1] = plain[1], out[2] = plain[2];
        }
      }
      if (mode.clampToUnit)
        for (int c = 0; c < 4; ++c) out[c] = out[c] > 0.0f ? std::min(out[c], 1.0f) : 0.0f;
    }
  }
}

}  // namespace

void ResampleFrom(const RowSource& source, const AxisWeights& horizontal, const AxisWeights& vertical, unsigned threads,
                  ResampleMode mode, Image& destination) {
  if (horizontal.SourceSize() != source.Width() || vertical.SourceSize() != source.Height() ||
      horizontal.DestinationSize() != destination.Width() || vertical.DestinationSize() != destination.Height())
    throw CookError("resample: weights do not match the image sizes");
  const std::uint64_t rowCost =
      std::uint64_t(source.Width()) * kChannels * (vertical.TapCount() / destination.Height() + 1) +
      std::uint64_t(horizontal.TapCount()) * kChannels;
  ForEachRowBlock(destination.Height(), threads, rowCost, [&](std::uint32_t first, std::uint32_t last) {
    ResampleRows(source, horizontal, vertical, mode, destination, first, last);
  });
}

void ResampleWith(const Image& source, const AxisWeights& horizontal, const AxisWeights& vertical, unsigned threads,
                  Image& destination) {
  ResampleFrom(ImageRows(source), horizontal, vertical, threads, {}, destination);
}

Image Resample(const Image& source, std::uint32_t width, std::uint32_t height, const ResampleSpec& spec) {
  CheckImageSize(width, height, "resample");
  const AxisWeights horizontal(source.Width(), width, spec.filter, spec.addressX);
  const AxisWeights vertical(source.Height(), height, spec.filter, spec.addressY);
  Image destination(width, height, Image::Fill::kUnset);
  ResampleWith(source, horizontal, vertical, spec.threads, destination);
  return destination;
}

std::vector<Image> ResampleVolume(const std::vector<Image>& slices, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t depth, const ResampleSpec& spec) {
  if (slices.empty()) throw CookError("resample: volume has no slices");
  for (const Image& s : slices)
    if (s.Width() != slices[0].Width() || s.Height() != slices[0].Height())
      throw CookError("resample: volume slices differ in size");
  CheckVolumeSize(width, height, depth, "resample");
  const AxisWeights horizontal(slices[0].Width(), width, spec.filter, spec.addressX);
  const AxisWeights vertical(slices[0].Height(), height, spec.filter, spec.addressY);
  const AxisWeights deep(std::uint32_t(slices.size()), depth, spec.filter, spec.addressZ);
  std::vector<Image> result;
  result.reserve(depth);
  Image combined;  // made on the first slice that needs it
  for (std::uint32_t z = 0; z < depth; ++z) {
    result.emplace_back(width, height, Image::Fill::kUnset);
    const std::span<const Tap> taps = deep.Taps(z);
    if (taps.size() == 1 && taps[0].weight == 1.0f) {  // a lone full-weight tap passes its slice through
      ResampleWith(slices[taps[0].index], horizontal, vertical, spec.threads, result.back());
      continue;
    }
    if (combined.FloatCount() == 0) combined = Image(slices[0].Width(), slices[0].Height());
    std::fill(combined.Data(), combined.Data() + combined.FloatCount(), 0.0f);
    for (const Tap& t : taps) {
      const float* slice = slices[t.index].Data();
      float* acc = combined.Data();
      for (std::size_t i = 0; i < combined.FloatCount(); ++i) acc[i] += t.weight * slice[i];
    }
    ResampleWith(combined, horizontal, vertical, spec.threads, result.back());
  }
  return result;
}

}  // namespace cook
