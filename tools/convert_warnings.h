// What convert tells the user when the texture holds less than was asked: fewer levels, a size
// rounded by the device, cube faces or volume slices dropped, a colour key that keys nothing
// opaque. Warnings go to stderr; they never change the exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/d3d8.h"
#include "imageio/loaded_image.h"
#include "tools/convert_settings.h"

namespace tools {

// What the loader was given and what it made.
struct LoadOutcome {
  imageio::ImageInfo source;    // the image as read
  std::uint32_t sourceFaces;    // 6 for a cube map, 1 otherwise
  std::uint32_t sourceSlices;   // a volume's depth, 1 otherwise
  std::uint32_t width, height;  // the texture's top level
  std::uint32_t levels;         // the texture's level count
};

// The cube faces and volume slices of a DDS file, as the tool's DDS reader finds them; 1 and 1 for
// anything else. The loader's reader takes the first face of a cube map and the first slice of a
// volume. The file stays the caller's.
struct FileLayers {
  std::uint32_t faces = 1, slices = 1;
};
FileLayers DdsLayersOf(std::span<const std::uint8_t> file);

// One sentence per shortfall of `outcome` against `asked`, on the device profile named `profile`.
std::vector<std::string> ShortfallWarnings(const LoaderArguments& asked, const LoadOutcome& outcome,
                                           std::string_view profile);

// A colour key whose alpha byte is 0 matches only transparent pixels: the sentence saying so.
std::optional<std::string> ColorKeyWarning(D3DCOLOR key);

}  // namespace tools
