/*
 * Resamples RGBA float surfaces so that each source pixel's colour counts in proportion to its
 * alpha, and tests whether any alpha is below 1. A single 2D image uses the fused weighted passes.
 * A volume is premultiplied into a copy, resampled, divided by its new alpha, and patched from an
 * unweighted resample wherever that alpha is not above 0.
 */
#include "cook/alpha_weighting.h"

#include <optional>

namespace cook {

bool HasTranslucency(const Surface& surface) {
  for (const Image& slice : surface)
    for (std::size_t i = 3; i < slice.FloatCount(); i += kChannels)
      if (!(slice.Data()[i] >= 1.0f)) return true;
  return false;
}

Surface ResampleAlphaWeighted(const Surface& source, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                              const ResampleOptions& resample) {
  if (source.size() == 1 && depth == 1) {  // one image: the passes weigh by alpha themselves
    CheckImageSize(width, height, "resample");
    Surface result{Image(width, height, Image::Fill::kUnset)};
    ResampleFrom(ImageRows(source[0]), AxisWeights(source[0].Width(), width, resample.filter, resample.addressX),
                 AxisWeights(source[0].Height(), height, resample.filter, resample.addressY), resample.threads,
                 {.alphaWeighted = true}, result[0]);
    return result;
  }
  // Volumes: premultiplied copies through the depth and image passes, then the division.
  Surface premultiplied = source;
  for (Image& slice : premultiplied) {
    float* p = slice.Data();
    for (std::size_t i = 0; i < slice.FloatCount(); i += kChannels) {
      p[i] *= p[i + 3];
      p[i + 1] *= p[i + 3];
      p[i + 2] *= p[i + 3];
    }
  }
  Surface result = ResampleVolume(premultiplied, width, height, depth, resample);
  premultiplied.clear();
  std::optional<Surface> plain;  // the unweighted resample, made only if some pixel needs it
  for (std::size_t z = 0; z < result.size(); ++z) {
    float* p = result[z].Data();
    for (std::size_t i = 0; i < result[z].FloatCount(); i += kChannels) {
      const float alpha = p[i + 3];
      if (alpha > 0.0f) {
        // Two equal taps, colour 1 at alpha 1 and colour 0 at alpha 0, give 0.5 / 0.5 = 1, not
        // 0.5.
        p[i] /= alpha;
        p[i + 1] /= alpha;
        p[i + 2] /= alpha;
        continue;
      }
      // The plain resample is made once, at the first pixel that needs it, and has the same
      // dimensions as result, so offset i is the same pixel in both.
      if (!plain) plain = ResampleVolume(source, width, height, depth, resample);
      const float* q = (*plain)[z].Data() + i;
      p[i] = q[0], p[i + 1] = q[1], p[i + 2] = q[2];
    }
  }
  return result;
}

}  // namespace cook
