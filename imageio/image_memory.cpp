/*
 * Gives LoadedImage records their pixels and palettes and links the records of a texture with
 * several faces and levels. Owned buffers come from calloc or malloc and set an owns flag;
 * PointIntoData instead aims a record at the caller's data and clears that flag. RecordChain::Next
 * returns the chain's own first record for face 0, level 0 and heap records after that, linking
 * each level to the record before it and each new face's level 0 to the previous face's level 0.
 */
#include "imageio/image_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/failure.h"
#include "base/page_memory.h"

namespace imageio {

std::optional<std::uint32_t> CheckedPitch(std::uint64_t rowBytes, std::uint32_t align) {
  // Rounds up to a multiple of align, for example 13 bytes with align 4 give 16; a pitch above 32
  // bits is refused.
  const std::uint64_t rounded = (rowBytes + align - 1) / align * align;
  if (rounded > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(rounded);
}

static void SetRectangle(LoadedImage& image, std::uint32_t width, std::uint32_t height, std::uint32_t pitch) {
  image.left = 0;
  image.top = 0;
  image.right = static_cast<std::int32_t>(width);
  image.bottom = static_cast<std::int32_t>(height);
  image.pitch = pitch;
}

HRESULT AllocatePixels(LoadedImage& image, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                       const char* container, PixelFill fill) {
  // The rectangle is signed 32-bit.
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
    return base::Fail(E_FAIL, base::FailureKind::OverLimit, "%s: %u x %u pixels exceed the largest side, 2147483647",
                      container, width, height);
  const std::uint64_t bytes = std::uint64_t{pitch} * height;
  if (const HRESULT hr = CheckImageLimits(container, width, height, bytes); FAILED(hr)) return hr;
  SetRectangle(image, width, height, pitch);
  // A zero-byte image still gets a one-byte buffer, so a null pointer below can only mean the
  // allocation failed.
  const std::size_t count = bytes == 0 ? 1 : static_cast<std::size_t>(bytes);
  image.pixels = static_cast<std::uint8_t*>(fill == PixelFill::kZero ? std::calloc(count, 1) : std::malloc(count));
  if (image.pixels == nullptr)
    return base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "%s: no memory for %llu bytes of pixels",
                      container, static_cast<unsigned long long>(bytes));
  image.ownsPixels = 1;
  base::AdviseHugePages(image.pixels, static_cast<std::size_t>(bytes));  // before the decoder first touches it
  return S_OK;
}

HRESULT AllocateWhitePalette(LoadedImage& image, const char* container) {
  image.palette = new (std::nothrow) PALETTEENTRY[256];
  if (image.palette == nullptr)
    return base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "%s: no memory for the palette", container);
  image.ownsPalette = 1;
  // Every byte 0xFF makes all 256 entries white with every channel and flag byte set.
  std::memset(image.palette, 0xFF, 256 * sizeof(PALETTEENTRY));
  return S_OK;
}

void PointIntoData(LoadedImage& image, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                   std::uint32_t pitch) {
  SetRectangle(image, width, height, pitch);
  // Records never write through pixels they do not own; the field is shared with owned buffers.
  image.pixels = const_cast<std::uint8_t*>(pixels);
  image.ownsPixels = 0;
}

LoadedImage* RecordChain::Next(std::uint32_t face, std::uint32_t level, const char* container) {
  LoadedImage* record = &image_;
  if (face > 0 || level > 0) {
    record = new (std::nothrow) LoadedImage;
    if (record == nullptr) {
      base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "%s: no memory for the record of level %u", container,
                 level);
      return nullptr;
    }
    (level == 0 ? faceHead_->nextFace : previous_->nextLevel) = record;
  }
  if (level == 0) faceHead_ = record;
  previous_ = record;
  return record;
}

}  // namespace imageio
