/*
 * Checks the shape of a texture: a cube map, a volume or an array. Levels are stored face after
 * face, so CheckTextureShape splits levelCount evenly over SurfaceCount and bounds the result by
 * FullChainLength.
 */
#include "imageio/texture_shape.h"

#include <algorithm>
#include <bit>

namespace imageio {

namespace {
constexpr std::size_t kCubeFaces = 6;
}  // namespace

std::uint32_t LevelExtent(std::uint32_t top, std::size_t level) {
  // Shifting a 32-bit value by 32 or more is undefined, so any such level is clamped to 1
  // directly.
  return level >= 32 ? 1u : std::max(top >> level, 1u);
}

std::uint32_t FullChainLength(std::uint32_t width, std::uint32_t height, std::uint32_t depth) {
  // The chain runs from the largest extent down to 1: for example, 256 gives bit_width 9, which
  // covers levels 256 to 1.
  return static_cast<std::uint32_t>(std::bit_width(std::max({width, height, depth})));
}

std::string CheckTextureShape(const TextureShape& shape, std::size_t* levelsPerFace) {
  if (shape.width == 0 || shape.height == 0 || shape.depth == 0) return "The texture has no pixels.";
  if (shape.cube && shape.depth > 1) return "A texture is a cube map or a volume, not both.";
  if (shape.cube && shape.width != shape.height) return "A cube map's faces are square.";
  if (shape.layers == 0) return "An array has at least one layer.";
  if (shape.layers > 1 && shape.depth > 1) return "A texture is an array or a volume, not both.";
  const std::size_t faces = SurfaceCount(shape);
  *levelsPerFace = shape.levelCount / faces;
  if (shape.levelCount % faces != 0)
    return shape.layers > 1 ? "Every layer of an array has the same levels." : "A cube map has the same levels on each of its six faces.";
  if (*levelsPerFace == 0 || *levelsPerFace > FullChainLength(shape.width, shape.height, shape.depth))
    return "The level count does not fit the texture's size.";
  return {};
}

}  // namespace imageio
