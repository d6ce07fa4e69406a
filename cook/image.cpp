/*
 * Validates image and volume sizes against the limits in image.h, and manages an Image's single
 * heap block of FloatCount() floats. Construction checks the size before allocating. Copies
 * allocate afresh and copy every float, while moves hand the block over and leave the source 0 x 0
 * without pixels. Equality compares the sizes, then every float.
 */
#include "cook/image.h"

#include <algorithm>
#include <string>
#include <utility>

#include "cook/checked_size.h"
#include "cook/cook_error.h"

namespace cook {

void CheckImageSize(std::uint64_t width, std::uint64_t height, const char* what) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) throw CookError(std::string(what) + ": " + size + " has an empty side");
  if (width > kMaxSide || height > kMaxSide)
    throw CookError(std::string(what) + ": " + size + " exceeds the largest side " + std::to_string(kMaxSide),
                    base::FailureKind::OverLimit);
  // Each side is at most 2^16 here, so the product cannot wrap in 64 bits; 2^28 is 16384 x 16384,
  // so that is the largest square image accepted.
  if (width * height > kMaxPixels)
    throw CookError(std::string(what) + ": " + size + " exceeds " + std::to_string(kMaxPixels) + " pixels",
                    base::FailureKind::OverLimit);
}

void CheckVolumeSize(std::uint64_t width, std::uint64_t height, std::uint64_t depth, const char* what) {
  CheckImageSize(width, height, what);
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(depth);
  if (depth == 0) throw CookError(std::string(what) + ": " + size + " has no slices");
  if (depth > kMaxSide)
    throw CookError(std::string(what) + ": " + size + " exceeds the largest depth " + std::to_string(kMaxSide),
                    base::FailureKind::OverLimit);
  // A volume's slices share the same pixel limit: 4096 x 4096 x 16 is exactly 2^28 and passes,
  // while a seventeenth slice does not.
  if (width * height * depth > kMaxPixels)
    throw CookError(std::string(what) + ": " + size + " exceeds " + std::to_string(kMaxPixels) + " pixels",
                    base::FailureKind::OverLimit);
}

Image::Image(std::uint32_t width, std::uint32_t height, Fill fill) : width_(width), height_(height) {
  CheckImageSize(width, height, "image");
  const std::size_t floats = CheckedMultiply(CheckedMultiply(width, height, "image"), kChannels, "image");
  pixels_ = fill == Fill::kZero ? std::make_unique<float[]>(floats) : std::make_unique_for_overwrite<float[]>(floats);
}

Image::Image(const Image& other) : width_(other.width_), height_(other.height_) {
  // A default-constructed or moved-from source has no block, and the copy then has none either.
  if (other.pixels_) {
    pixels_ = std::make_unique_for_overwrite<float[]>(other.FloatCount());
    std::copy_n(other.Data(), other.FloatCount(), Data());
  }
}

Image::Image(Image&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::move(other.pixels_)) {}

Image& Image::operator=(Image&& other) noexcept {
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  pixels_ = std::move(other.pixels_);
  return *this;
}

Image& Image::operator=(const Image& other) {
  // Copying into a temporary first leaves *this unchanged if the allocation throws; the temporary
  // is then moved in.
  if (this != &other) *this = Image(other);
  return *this;
}

bool Image::operator==(const Image& other) const {
  return width_ == other.width_ && height_ == other.height_ && std::equal(Data(), Data() + FloatCount(), other.Data());
}

}  // namespace cook
