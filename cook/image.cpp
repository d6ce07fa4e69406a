#include "cook/image.h"

#include <string>

#include "cook/checked_size.h"
#include "cook/cook_error.h"

namespace cook {

void CheckImageSize(std::uint64_t width, std::uint64_t height, const char* what) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) throw CookError(std::string(what) + ": " + size + " has an empty side");
  if (width > kMaxSide || height > kMaxSide)
    throw CookError(std::string(what) + ": " + size + " exceeds the largest side " + std::to_string(kMaxSide));
  if (width * height > kMaxPixels)
    throw CookError(std::string(what) + ": " + size + " exceeds " + std::to_string(kMaxPixels) + " pixels");
}

void CheckVolumeSize(std::uint64_t width, std::uint64_t height, std::uint64_t depth, const char* what) {
  CheckImageSize(width, height, what);
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(depth);
  if (depth == 0) throw CookError(std::string(what) + ": " + size + " has no slices");
  if (depth > kMaxSide || width * height * depth > kMaxPixels)
    throw CookError(std::string(what) + ": " + size + " exceeds " + std::to_string(kMaxPixels) + " pixels");
}

Image::Image(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
  CheckImageSize(width, height, "image");
  pixels_.assign(CheckedMultiply(CheckedMultiply(width, height, "image"), kChannels, "image"), 0.0f);
}

}  // namespace cook
