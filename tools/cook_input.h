// Input files as the cook pipeline takes them: any image the front door reads (imageio/any_image.h),
// decoded to 8-bit RGBA, with every face of a cube map and every slice of a volume.
#pragma once

#include <cstdint>
#include <span>

#include "cook/texture.h"
#include "tools/result_messages.h"

namespace tools {

// The texture a file's bytes (the caller's, only read) hold, into *texture; the failure otherwise.
// Further levels in the file are not read: the pipeline makes its own from level 0.
ToolError ReadCookInput(std::span<const std::uint8_t> bytes, cook::Rgba8Texture* texture);

}  // namespace tools
