/*
 * Keeps one decoded copy of each texture's level 0, keyed by the texture's identity pointer.
 * Lookup checks the level description and reuses the entry while its generation, width and height
 * still match. Otherwise Decode builds a new texel vector through a pixel codec, one row at a
 * time. A failed decode or allocation erases the old entry, so a later lookup decodes again rather
 * than finding stale texels.
 */
#include "platform/softdevice/raster_texture_cache.h"

#include <algorithm>
#include <new>

#include "pixel/pixel_codec.h"

namespace raster {
namespace {

// Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128 after truncation.
std::uint32_t UnitToByte(float v) {
  // Signed (bump) values below zero clamp to 0; NaN reads as 0.
  if (!(v > 0.0f)) return 0;
  // Values of 1 or more, infinity included, stop here, so the product below stays within 0..255.
  if (v >= 1.0f) return 255;
  return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
}

HRESULT Decode(const RasterTexture& texture, std::uint32_t width, std::uint32_t height, std::vector<Argb>* out) {
  const RasterSurface& level = texture.levels[0];
  pixel::PixelBox box =
      pixel::SurfaceBox(level.bits, level.format, static_cast<std::uint32_t>(level.pitch), width, height);
  box.palette = texture.palette;
  const std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(box);
  if (!codec) return D3DERR_WRONGTEXTUREFORMAT;
  std::vector<pixel::ColorValue> row(width);
  // Texels are packed with no row padding. The size_t product keeps 16384 x 16384 from
  // overflowing, and a throw here reaches Lookup's bad_alloc handler.
  out->resize(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    codec->DecodeRow(y, 0, row.data());
    Argb* dest = out->data() + static_cast<std::size_t>(y) * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const pixel::ColorValue& c = row[x];
      dest[x] = PackArgb(UnitToByte(c.a), UnitToByte(c.r), UnitToByte(c.g), UnitToByte(c.b));
    }
  }
  return S_OK;
}

}  // namespace

HRESULT TextureCache::Lookup(const RasterTexture& texture, DecodedTexture* out) {
  if (texture.levels == nullptr || texture.levelCount == 0) return D3DERR_INVALIDCALL;
  const RasterSurface& level = texture.levels[0];
  if (level.bits == nullptr || level.width == 0 || level.height == 0 || level.width > kMaxSurfaceSide ||
      level.height > kMaxSurfaceSide || level.pitch <= 0) {
    return D3DERR_INVALIDCALL;
  }
  auto found = entries_.find(texture.identity);
  if (found == entries_.end() || found->second.generation != texture.generation || found->second.width != level.width ||
      found->second.height != level.height) {
    try {
      Entry fresh;
      fresh.generation = texture.generation;
      fresh.width = level.width;
      fresh.height = level.height;
      const HRESULT decoded = Decode(texture, level.width, level.height, &fresh.texels);
      if (FAILED(decoded)) {
        entries_.erase(texture.identity);
        return decoded;
      }
      // Replacing the entry frees its old vector, so texel pointers handed out earlier stop being
      // valid.
      found = entries_.insert_or_assign(texture.identity, std::move(fresh)).first;
    } catch (const std::bad_alloc&) {
      entries_.erase(texture.identity);
      return E_OUTOFMEMORY;
    }
  }
  out->texels = found->second.texels.data();
  out->width = found->second.width;
  out->height = found->second.height;
  return S_OK;
}

}  // namespace raster
