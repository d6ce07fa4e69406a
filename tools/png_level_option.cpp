/*
 * Checks an optional --png-level against imageio::kPngLevelMax and stores it as the zlib level;
 * with no level, compression is left unchanged.
 */
#include "tools/png_level_option.h"

namespace tools {

std::string ApplyPngLevel(const std::optional<std::uint32_t>& level, imageio::PngCompression* compression) {
  if (!level) return {};
  if (*level > std::uint32_t{imageio::kPngLevelMax})
    return "--png-level must be from 0 to " + std::to_string(imageio::kPngLevelMax);
  compression->zlibLevel = static_cast<int>(*level);
  return {};
}

}  // namespace tools
