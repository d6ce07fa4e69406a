// Decoded copies of textures for the rasterizer: each texture's level 0 is decoded once per
// change of its contents, through the project's pixel codecs, into 8-bit 0xAARRGGBB texels.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/softdevice/raster_pixel.h"
#include "platform/softdevice/rasterizer.h"

namespace raster {

class TextureCache {
 public:
  // The decoded level 0 of texture, decoding it when its identity or generation is new. On
  // failure returns D3DERR_INVALIDCALL (bad description), D3DERR_WRONGTEXTUREFORMAT (no codec for
  // the format) or E_OUTOFMEMORY. *out stays valid until the next call or Forget.
  HRESULT Lookup(const RasterTexture& texture, DecodedTexture* out);
  void Forget(const void* identity) { entries_.erase(identity); }

 private:
  struct Entry {
    std::uint64_t generation = 0;
    std::uint32_t width = 0, height = 0;
    std::vector<Argb> texels;
  };
  std::unordered_map<const void*, Entry> entries_;
};

}  // namespace raster
