#include "imageio/image_memory.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {
std::atomic<std::uint64_t> g_maxImageBytes{kDefaultMaxImageBytes};
}  // namespace

std::uint64_t MaxImageBytes() { return g_maxImageBytes.load(std::memory_order_relaxed); }
void SetMaxImageBytes(std::uint64_t bytes) { g_maxImageBytes.store(bytes, std::memory_order_relaxed); }

std::optional<std::uint32_t> CheckedPitch(std::uint64_t rowBytes, std::uint32_t align) {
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

HRESULT AllocatePixels(LoadedImage& image, std::uint32_t width, std::uint32_t height, std::uint32_t pitch) {
  // The rectangle is signed 32-bit; the byte count must stay below the buffer limit.
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return E_FAIL;
  const std::uint64_t bytes = std::uint64_t{pitch} * height;
  if (bytes > MaxImageBytes()) return E_FAIL;
  SetRectangle(image, width, height, pitch);
  image.pixels = new (std::nothrow) std::uint8_t[bytes == 0 ? 1 : bytes];
  if (image.pixels == nullptr) return E_OUTOFMEMORY;
  image.ownsPixels = 1;
  return S_OK;
}

HRESULT AllocateWhitePalette(LoadedImage& image) {
  image.palette = new (std::nothrow) PALETTEENTRY[256];
  if (image.palette == nullptr) return E_OUTOFMEMORY;
  image.ownsPalette = 1;
  std::memset(image.palette, 0xFF, 256 * sizeof(PALETTEENTRY));
  return S_OK;
}

void PointIntoData(LoadedImage& image, const std::uint8_t* pixels, std::uint32_t width,
                   std::uint32_t height, std::uint32_t pitch) {
  SetRectangle(image, width, height, pitch);
  // Records never write through pixels they do not own; the field is shared with owned buffers.
  image.pixels = const_cast<std::uint8_t*>(pixels);
  image.ownsPixels = 0;
}
