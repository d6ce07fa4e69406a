// What `plenvora-tex convert` hands the texture loader, and what it writes from the texture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/d3d8.h"
#include "imageio/png_writer.h"
#include "pixel/filter_mode.h"

namespace tools {

// The loader's arguments; the initial values are the loader's own "default" values.
struct LoaderArguments {
  UINT width = 0xFFFFFFFFu;           // the image's width
  UINT height = 0xFFFFFFFFu;          // the image's height
  UINT levels = 0xFFFFFFFFu;          // the full chain
  D3DFORMAT format = D3DFMT_UNKNOWN;  // derived from the image
  D3DPOOL pool = D3DPOOL_DEFAULT;
  pixel::FilterMode filter = pixel::FilterDefault;
  pixel::FilterMode mipFilter = pixel::FilterDefault;
  D3DCOLOR colorKey = 0;  // none
};

struct ConvertSettings {
  LoaderArguments loader;
  std::uint32_t pngLevel = 0;  // the level a PNG output shows
  imageio::PngCompression pngCompression;
};

// "none|point|linear|tent|box" with "+dither", "+clamp-u", "+clamp-v", "+clamp-w", or "default".
std::optional<pixel::FilterMode> ParseFilterMode(std::string_view text);
// "default", "managed" or "systemmem".
std::optional<D3DPOOL> ParsePool(std::string_view text);
// "0xAARRGGBB" (or without the 0x), up to eight hex digits.
std::optional<D3DCOLOR> ParseColorKey(std::string_view text);

}  // namespace tools
