/*
 * Runs one filtering step, choosing between two paths. A single 2D slice goes through FilterRows,
 * which resamples into a fresh image and lets the resampler alpha-weight and clamp as it writes.
 * Any other surface goes through ResampleAlphaWeighted or ResampleVolume and is clamped afterwards
 * by ClampToUnit. On either path normal maps are renormalised last and are never alpha weighted.
 */
#include "cook/surface_filter.h"

#include <algorithm>

#include "cook/alpha_weighting.h"
#include "cook/normal_map.h"

namespace cook {

void ClampToUnit(Surface& surface, bool alphaOnly) {
  for (Image& slice : surface) {
    float* p = slice.Data();
    // With alphaOnly the loop starts at index 3 and steps a whole pixel, touching alpha alone.
    // Because p[i] > 0 is false for NaN, NaN becomes 0.
    for (std::size_t i = alphaOnly ? 3 : 0; i < slice.FloatCount(); i += alphaOnly ? kChannels : 1)
      p[i] = p[i] > 0.0f ? std::min(p[i], 1.0f) : 0.0f;
  }
}

Image FilterRows(const RowSource& source, bool translucent, std::uint32_t width, std::uint32_t height,
                 const SurfaceFilter& filter) {
  CheckImageSize(width, height, "filter");
  const ResampleOptions& resample = filter.resample;
  Image result(width, height, Image::Fill::kUnset);
  ResampleFrom(source, AxisWeights(source.Width(), width, resample.filter, resample.addressX),
               AxisWeights(source.Height(), height, resample.filter, resample.addressY), resample.threads,
               {.alphaWeighted = filter.alphaWeighted && !filter.normalMap && translucent,
                .clampToUnit = true,
                .hdrColour = filter.hdrColour},
               result);
  if (filter.normalMap) Renormalise(result);
  return result;
}

Surface FilterSurface(const Surface& source, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                      const SurfaceFilter& filter) {
  // Only a single slice at depth 1 takes the row path; volumes and depth changes take the volume
  // path.
  if (source.size() == 1 && depth == 1) {
    Surface result;
    result.push_back(FilterRows(ImageRows(source[0]), HasTranslucency(source), width, height, filter));
    return result;
  }
  // The same rule as FilterRows applies: weight only when asked, never for normal maps, and only
  // when some source alpha is below 1.
  const bool weighted = filter.alphaWeighted && !filter.normalMap && HasTranslucency(source);
  Surface result = weighted ? ResampleAlphaWeighted(source, width, height, depth, filter.resample)
                            : ResampleVolume(source, width, height, depth, filter.resample);
  // hdrColour is passed as alphaOnly, so HDR colour keeps any value and only alpha is clamped.
  ClampToUnit(result, filter.hdrColour);
  if (filter.normalMap)
    for (Image& slice : result) Renormalise(slice);
  return result;
}

}  // namespace cook
