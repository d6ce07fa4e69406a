/*
 * Computes the resampling the slow, fixed way: each destination channel is an outer sum over
 * horizontal taps of inner sums over vertical taps, each sum starting from zero in tap order.
 * Float addition is order-sensitive, so this fixed order is what lets faster code be compared bit
 * for bit. Volumes are first blended slice by slice with the depth taps, and each blend is then
 * resampled in 2D.
 */
#include "reference_resample.h"

namespace cook_test {

using cook::Image;
using cook::Tap;

Image ReferenceResample(const Image& source, const cook::AxisWeights& horizontal, const cook::AxisWeights& vertical) {
  Image out(horizontal.DestinationSize(), vertical.DestinationSize());
  for (std::uint32_t y = 0; y < out.Height(); ++y)
    for (std::uint32_t x = 0; x < out.Width(); ++x)
      for (std::uint32_t c = 0; c < 4; ++c) {
        float outer = 0.0f;
        for (const Tap& tx : horizontal.Taps(x)) {
          float inner = 0.0f;
          // The inner sum runs down source column tx across the vertical taps of destination row
          // y.
          for (const Tap& ty : vertical.Taps(y)) inner += ty.weight * source.Pixel(tx.index, ty.index)[c];
          outer += tx.weight * inner;
        }
        out.Pixel(x, y)[c] = outer;
      }
  return out;
}

cook::Surface ReferenceResampleVolume(const cook::Surface& slices, const cook::AxisWeights& horizontal,
                                      const cook::AxisWeights& vertical, const cook::AxisWeights& deep) {
  cook::Surface out;
  for (std::uint32_t z = 0; z < deep.DestinationSize(); ++z) {
    // Every slice is taken to have the size of slices[0]. The blend keeps the source resolution
    // until the 2D pass.
    Image sum(slices[0].Width(), slices[0].Height());
    for (std::size_t i = 0; i < sum.FloatCount(); ++i) {
      float s = 0.0f;
      // A depth tap's index selects a source slice, and its weight scales the same float position
      // in that slice.
      for (const Tap& t : deep.Taps(z)) s += t.weight * slices[t.index].Data()[i];
      sum.Data()[i] = s;
    }
    out.push_back(ReferenceResample(sum, horizontal, vertical));
  }
  return out;
}

}  // namespace cook_test
