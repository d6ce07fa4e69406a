// --png-level N, the zlib level of a .png output, as every command that writes PNG files takes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "imageio/png_writer.h"

namespace tools {

inline constexpr char kPngLevelWithoutPng[] = "--png-level sets the compression of a .png output";

// Puts the level given (if any) into *compression; "" or the one-line usage problem.
std::string ApplyPngLevel(const std::optional<std::uint32_t>& level, imageio::PngCompression* compression);

}  // namespace tools
