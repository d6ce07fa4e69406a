// Where a resample reads its source rows: a float Image directly, or 8-bit RGBA rows decoded on
// demand into a small per-thread cache, so a large 8-bit level 0 is never held as floats (four
// times its size) and each of its rows is decoded about once however many taps read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cook/image.h"
#include "cook/rgba8.h"

namespace cook {

// Decoded rows kept by one thread, least recently used replaced first. A row pointer stays valid
// until the next fetch through the same cache.
class RowCache {
 public:
  static constexpr std::size_t kSlots = 16;  // more than the vertical taps of a 2:1 Lanczos-3 step

  // The slot holding row y of the source tagged owner, or null; counts as a use.
  float* Find(const void* owner, std::uint32_t y);
  // A slot for row y of owner, to be filled by the caller; rowFloats floats long.
  float* Claim(const void* owner, std::uint32_t y, std::size_t rowFloats);

 private:
  struct Slot {
    const void* owner = nullptr;
    std::uint32_t row = 0;
    std::uint64_t lastUse = 0;
    std::vector<float> floats;
  };
  Slot slots_[kSlots];
  std::uint64_t clock_ = 0;
};

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual std::uint32_t Width() const = 0;
  virtual std::uint32_t Height() const = 0;
  // Row y as R, G, B, A floats; the cache belongs to the calling thread.
  virtual const float* Row(std::uint32_t y, RowCache& cache) const = 0;
};

// Rows of an Image, which must outlive the source.
class ImageRows final : public RowSource {
 public:
  explicit ImageRows(const Image& image) : image_(image) {}
  std::uint32_t Width() const override { return image_.Width(); }
  std::uint32_t Height() const override { return image_.Height(); }
  const float* Row(std::uint32_t y, RowCache&) const override { return image_.Row(y); }

 private:
  const Image& image_;
};

// 8-bit RGBA rows decoded as ImageFromRgba8 does (then renormalised as normal-map vectors when
// asked, as Renormalise does). The bytes are not owned and must outlive the source.
class Rgba8Rows final : public RowSource {
 public:
  // Throws CookError for bad sizes or a short stride.
  Rgba8Rows(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::size_t rowStride,
            ColorSpace space, bool normalMap);
  std::uint32_t Width() const override { return width_; }
  std::uint32_t Height() const override { return height_; }
  const float* Row(std::uint32_t y, RowCache& cache) const override;

 private:
  const std::uint8_t* rgba_;
  std::uint32_t width_, height_;
  std::size_t rowStride_;
  bool normalMap_;
  float colour_[256], alpha_[256];  // float of each byte
};

}  // namespace cook
