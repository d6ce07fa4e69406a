// A float RGBA image: four floats a pixel in the order R, G, B, A, rows packed top to bottom.
// Colour is whatever the producer put there (the library works in linear light); alpha is 0..1.
// A 2D texture surface is one Image; a volume is a std::vector<Image> of equal-sized slices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cook {

// Largest accepted side and pixel count: 2^16 and 2^28 pixels (4 GiB of floats).
inline constexpr std::uint32_t kMaxSide = 1u << 16;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 28;
inline constexpr std::uint32_t kChannels = 4;

class Image {
 public:
  // kUnset leaves the pixels unset, for images that are written whole before they are read.
  enum class Fill : std::uint8_t { kZero, kUnset };

  Image() = default;
  // Throws CookError for an empty side or a size above the limits.
  Image(std::uint32_t width, std::uint32_t height, Fill fill = Fill::kZero);
  Image(const Image& other);
  Image& operator=(const Image& other);
  Image(Image&& other) noexcept;  // leaves other empty (0 x 0)
  Image& operator=(Image&& other) noexcept;

  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }
  std::size_t FloatCount() const { return std::size_t(width_) * height_ * kChannels; }

  float* Row(std::uint32_t y) { return pixels_.get() + std::size_t(y) * width_ * kChannels; }
  const float* Row(std::uint32_t y) const { return pixels_.get() + std::size_t(y) * width_ * kChannels; }
  float* Pixel(std::uint32_t x, std::uint32_t y) { return Row(y) + std::size_t(x) * kChannels; }
  const float* Pixel(std::uint32_t x, std::uint32_t y) const { return Row(y) + std::size_t(x) * kChannels; }
  float* Data() { return pixels_.get(); }
  const float* Data() const { return pixels_.get(); }

  bool operator==(const Image& other) const;

 private:
  std::uint32_t width_ = 0, height_ = 0;
  std::unique_ptr<float[]> pixels_;  // FloatCount() floats
};

// One texture surface: a 2D image is one slice, a volume several of equal size; the slices are
// owned by the vector. Cube maps are six surfaces, processed one by one.
using Surface = std::vector<Image>;

// Throws CookError unless width x height is a size an Image accepts; what names the caller.
void CheckImageSize(std::uint64_t width, std::uint64_t height, const char* what);
// The same for a volume of depth slices, which also share the pixel limit.
void CheckVolumeSize(std::uint64_t width, std::uint64_t height, std::uint64_t depth, const char* what);

}  // namespace cook
