// Checked sizes and the allocations readers attach to a record.
#pragma once

#include <cstdint>
#include <optional>

#include "imageio/image_limits.h"
#include "imageio/loaded_image.h"

namespace imageio {

inline std::uint16_t ReadLE16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t ReadLE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLE32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

// rowBytes rounded up to a multiple of `align`, or nullopt when it leaves 32 bits.
std::optional<std::uint32_t> CheckedPitch(std::uint64_t rowBytes, std::uint32_t align);

// What a new pixel buffer holds: whatever the allocator left, or zeros. Zeros come from fresh
// pages where the buffer is large, so a decoder that writes only part of it pays only for that.
enum class PixelFill { kUnset, kZero };

// Sets the rectangle (0, 0, width, height) and pitch, then allocates pitch x height bytes as
// the record's owned pixels (std::malloc, freed by the record). E_FAIL when the image is above
// the limits (CheckImageLimits), E_OUTOFMEMORY when the allocation fails; either records its
// reason under the container's name ("PNG").
HRESULT AllocatePixels(LoadedImage& image, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                       const char* container, PixelFill fill = PixelFill::kUnset);

// Allocates the record's owned 256-entry palette with every entry opaque white (0xFF bytes).
HRESULT AllocateWhitePalette(LoadedImage& image, const char* container);

// The records of a file's faces and levels, made face by face, level 0 first: the first is the
// image itself, each further one a new record linked into the chain at once, so the chain owns it
// even when a later step fails.
class RecordChain {
 public:
  explicit RecordChain(LoadedImage& image) : image_(image) {}
  // The record of level `level` of face `face` (level 0 starts a face, the calls come in order);
  // null when memory ran out, with the reason recorded under the container's name ("DDS").
  LoadedImage* Next(std::uint32_t face, std::uint32_t level, const char* container);

 private:
  LoadedImage& image_;
  LoadedImage* faceHead_ = nullptr;
  LoadedImage* previous_ = nullptr;
};

// Sets the rectangle and pitch of a record whose pixels stay in the caller's bytes (not owned).
void PointIntoData(LoadedImage& image, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                   std::uint32_t pitch);

}  // namespace imageio
