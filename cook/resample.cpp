#include "cook/resample.h"

#include <algorithm>
#include <string>

#include "cook/cook_error.h"
#include "cook/parallel_rows.h"

namespace cook {
namespace {

void ResampleRows(const Image& source, const AxisWeights& horizontal, const AxisWeights& vertical, Image& destination,
                  std::uint32_t firstRow, std::uint32_t lastRow) {
  const std::size_t rowFloats = std::size_t(source.Width()) * kChannels;
  std::vector<float> combined(rowFloats);
  float* acc = combined.data();
  for (std::uint32_t y = firstRow; y < lastRow; ++y) {
    std::fill(combined.begin(), combined.end(), 0.0f);
    for (const Tap& t : vertical.Taps(y)) {
      const float* row = source.Row(t.index);
      const float w = t.weight;
      for (std::size_t i = 0; i < rowFloats; ++i) acc[i] += w * row[i];
    }
    float* out = destination.Row(y);
    for (std::uint32_t x = 0; x < destination.Width(); ++x, out += kChannels) {
      float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
      for (const Tap& t : horizontal.Taps(x)) {
        const float* p = acc + std::size_t(t.index) * kChannels;
        r += t.weight * p[0];
        g += t.weight * p[1];
        b += t.weight * p[2];
        a += t.weight * p[3];
      }
      out[0] = r, out[1] = g, out[2] = b, out[3] = a;
    }
  }
}

}  // namespace

void ResampleWith(const Image& source, const AxisWeights& horizontal, const AxisWeights& vertical, unsigned threads,
                  Image& destination) {
  if (horizontal.SourceSize() != source.Width() || vertical.SourceSize() != source.Height() ||
      horizontal.DestinationSize() != destination.Width() || vertical.DestinationSize() != destination.Height())
    throw CookError("resample: weights do not match the image sizes");
  const std::uint64_t rowCost =
      std::uint64_t(source.Width()) * kChannels * (vertical.TapCount() / destination.Height() + 1) +
      std::uint64_t(horizontal.TapCount()) * kChannels;
  ForEachRowBlock(destination.Height(), threads, rowCost, [&](std::uint32_t first, std::uint32_t last) {
    ResampleRows(source, horizontal, vertical, destination, first, last);
  });
}

Image Resample(const Image& source, std::uint32_t width, std::uint32_t height, const ResampleSpec& spec) {
  CheckImageSize(width, height, "resample");
  const AxisWeights horizontal(source.Width(), width, spec.filter, spec.addressX);
  const AxisWeights vertical(source.Height(), height, spec.filter, spec.addressY);
  Image destination(width, height);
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
    result.emplace_back(width, height);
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
