// The pixels of an HDR source (Radiance, OpenEXR): linear light in 32-bit floats, four a pixel in
// the order R, G, B, A, rows packed top to bottom. Colour is not clamped (values above 1 are the
// point of such files, and OpenEXR may hold negatives); alpha is 1 where the file has none.
#pragma once

#include <cstdint>
#include <vector>

#include "api/win32.h"

namespace imageio {

struct FloatImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<float> rgba;  // width x height x 4 floats, owned

  float* Pixel(std::uint32_t x, std::uint32_t y) { return rgba.data() + (std::size_t{y} * width + x) * 4; }
  const float* Pixel(std::uint32_t x, std::uint32_t y) const { return rgba.data() + (std::size_t{y} * width + x) * 4; }
};

// Sizes *image to width x height, every pixel (0, 0, 0, 1), after checking the size against the
// image limits (image_limits.h) under the container's name ("Radiance"). S_OK, E_FAIL above a limit,
// E_OUTOFMEMORY when the allocation fails; a refusal records its reason.
HRESULT AllocateFloatImage(FloatImage* image, std::uint32_t width, std::uint32_t height, const char* container);

}  // namespace imageio
