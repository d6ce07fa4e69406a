/*
 * Allocates the float pixels of an HDR image only after the size, at 16 bytes a pixel, passes the
 * image limits, and starts every pixel at (0, 0, 0, 1).
 */
#include "imageio/float_image.h"

#include <new>

#include "base/failure.h"
#include "imageio/image_limits.h"

namespace imageio {

HRESULT AllocateFloatImage(FloatImage* image, std::uint32_t width, std::uint32_t height, const char* container) {
  constexpr std::uint64_t kPixelBytes = 4 * sizeof(float);
  // Both sides are below 2^32, so the product and its 16 bytes a pixel fit 64 bits.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (const HRESULT hr = CheckImageLimits(container, width, height, pixels * kPixelBytes); FAILED(hr)) return hr;
  try {
    image->rgba.assign(pixels * 4, 0.0f);
  } catch (const std::bad_alloc&) {
    return base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "%s: not enough memory for %u x %u float pixels",
                      container, width, height);
  }
  // Only alpha needs a second pass over the zeroed buffer; a 2 x 1 image ends as 0,0,0,1, 0,0,0,1.
  for (std::uint64_t i = 0; i < pixels; ++i) image->rgba[i * 4 + 3] = 1.0f;
  // The size is recorded only after the buffer exists, so a refused call leaves width and height
  // unchanged.
  image->width = width;
  image->height = height;
  return S_OK;
}

}  // namespace imageio
