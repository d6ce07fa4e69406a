// A texture as the cook pipeline takes and gives it: a plain 2D texture, a volume, a cube map or an
// array of 2D layers, in 8-bit RGBA, or in float RGBA for HDR sources (linear light, colour of any
// value).
#pragma once

#include <cstdint>
#include <vector>

#include "cook/image.h"
#include "cook/rgba8.h"

namespace cook {

enum class TextureShape : std::uint8_t {
  kPlain,   // one face of one image
  kVolume,  // one face of equal-sized slices
  kCube,    // six faces of one square image each, in the order +X, -X, +Y, -Y, +Z, -Z
  kArray,   // layers of one image each, all of one size: each layer is a face of its own here
};

inline constexpr std::size_t kCubeFaces = 6;

// The source texture: one surface per face (the slices of a volume are one surface).
struct Rgba8Texture {
  TextureShape shape = TextureShape::kPlain;
  std::vector<Rgba8Surface> faces;
};

// An HDR source texture: one float surface per face.
struct FloatTexture {
  TextureShape shape = TextureShape::kPlain;
  std::vector<Surface> faces;
};

// Throws CookError, with a sentence naming the problem, unless the faces are what the shape says
// and every image holds exactly its pixels.
void CheckTexture(const Rgba8Texture& texture);
void CheckTexture(const FloatTexture& texture);

// A cube map from six images in face order (moved in). Throws CookError unless they are six square
// images of one size.
Rgba8Texture AssembleCube(std::vector<Rgba8Image> faces);

// An array from its layers in order (moved in). Throws CookError unless they are images of one size.
Rgba8Texture AssembleArray(std::vector<Rgba8Image> layers);

// A cooked texture: faces[f][n] is level n of face f (or layer f), one image or a volume level's slices.
struct CookedTexture {
  TextureShape shape = TextureShape::kPlain;
  std::vector<std::vector<Rgba8Surface>> faces;
  bool translucent = false;  // some pixel of some level has alpha below 255
};

// A cooked HDR texture: faces[f][n] is level n of face f, in float RGBA.
struct CookedFloatTexture {
  TextureShape shape = TextureShape::kPlain;
  std::vector<std::vector<Surface>> faces;
  bool translucent = false;  // some pixel of some level has alpha below 1
};

}  // namespace cook
