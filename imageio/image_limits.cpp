/*
 * Keeps the process-wide image limits behind a mutex, starting from the defaults, and checks a
 * requested image against one copy of them in a fixed order: width, height, pixel count, then
 * bytes, failing with an OverLimit reason on the first limit exceeded.
 */
#include "imageio/image_limits.h"

#include <mutex>

#include "base/failure.h"

namespace imageio {

namespace {

std::mutex g_limitsLock;
ImageLimits g_limits = kDefaultImageLimits;

}  // namespace

ImageLimits CurrentImageLimits() {
  const std::lock_guard lock(g_limitsLock);
  // Returned by value, so a check works on one consistent set of limits even if SetImageLimits
  // runs meanwhile.
  return g_limits;
}

void SetImageLimits(const ImageLimits& limits) {
  const std::lock_guard lock(g_limitsLock);
  g_limits = limits;
}

std::uint64_t MaxImageBytes() { return CurrentImageLimits().maxMemory; }

HRESULT CheckImageLimits(const char* container, std::uint32_t width, std::uint32_t height, std::uint64_t bytes) {
  const ImageLimits limits = CurrentImageLimits();
  if (width > limits.maxWidth)
    return base::Fail(E_FAIL, base::FailureKind::OverLimit, "%s: width %u is above the width limit of %u", container,
                      width, limits.maxWidth);
  if (height > limits.maxHeight)
    return base::Fail(E_FAIL, base::FailureKind::OverLimit, "%s: height %u is above the height limit of %u",
                      container, height, limits.maxHeight);
  // Both sides are below 2^32, so the product fits 64 bits; 16384 x 16384 gives 268435456 pixels.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > limits.maxPixels)
    return base::Fail(E_FAIL, base::FailureKind::OverLimit, "%s: %u x %u pixels are above the pixel limit of %llu",
                      container, width, height, static_cast<unsigned long long>(limits.maxPixels));
  if (bytes > limits.maxMemory)
    return base::Fail(E_FAIL, base::FailureKind::OverLimit,
                      "%s: %u x %u pixels take %llu bytes, above the memory limit of %llu", container, width, height,
                      static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(limits.maxMemory));
  return S_OK;
}

}  // namespace imageio
