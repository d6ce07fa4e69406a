// Input files as the cook pipeline takes them: any image the front door reads (imageio/any_image.h),
// decoded to 8-bit RGBA with every face of a cube map and every slice of a volume, or for an HDR
// source (Radiance, OpenEXR) its linear float pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "cook/texture.h"
#include "imageio/png16_reader.h"
#include "tools/result_messages.h"

namespace tools {

// What a file holds for cook: an 8-bit texture, or (hdr set, ldr empty) an HDR one; for a 16-bit
// PNG also its samples at 16 bits.
struct CookSource {
  cook::Rgba8Texture ldr;
  std::optional<cook::FloatTexture> hdr;
  std::optional<imageio::Rgba16Image> deep;
};

// The texture a file's bytes (the caller's, only read) hold, into *source; the failure otherwise.
// Further levels in the file are not read: the pipeline makes its own from level 0.
ToolError ReadCookSource(std::span<const std::uint8_t> bytes, CookSource* source);

// The same for a caller that takes 8-bit textures only (a face of --cube): an HDR file is refused.
ToolError ReadCookInput(std::span<const std::uint8_t> bytes, cook::Rgba8Texture* texture);

}  // namespace tools
