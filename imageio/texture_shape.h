// The shape rules the texture writers share: level extents, the full chain, and what a list of
// levels face by face must be for a plain texture, a cube map, a volume or an array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace imageio {

// max(1, top >> level).
std::uint32_t LevelExtent(std::uint32_t top, std::size_t level);

// Levels of the full chain of a width x height x depth texture.
std::uint32_t FullChainLength(std::uint32_t width, std::uint32_t height, std::uint32_t depth);

// The most layers of an array the readers take: what graphics APIs commonly allow (2048).
inline constexpr std::uint32_t kMaxArrayLayers = 2048;

struct TextureShape {
  std::uint32_t width = 0, height = 0, depth = 1;
  bool cube = false;
  std::size_t levelCount = 0;  // of all faces (of all layers) together
  std::uint32_t layers = 1;    // of an array, each with its faces; 1 for one texture
};

// The faces of every layer together: the surfaces whose levels follow each other.
inline std::size_t SurfaceCount(const TextureShape& shape) { return (shape.cube ? 6u : 1u) * std::size_t{shape.layers}; }

// The levels each face has, or one sentence naming what the shape cannot be.
std::string CheckTextureShape(const TextureShape& shape, std::size_t* levelsPerFace);

}  // namespace imageio
