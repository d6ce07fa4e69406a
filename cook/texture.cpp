#include "cook/texture.h"

#include <string>

#include "cook/cook_error.h"
#include "cook/image.h"

namespace cook {

namespace {

std::string SizeText(const Rgba8Image& image) {
  return std::to_string(image.width) + " x " + std::to_string(image.height);
}

}  // namespace

void CheckTexture(const Rgba8Texture& texture) {
  const std::size_t faces = texture.shape == TextureShape::kCube ? kCubeFaces : 1;
  if (texture.faces.size() != faces)
    throw CookError("texture: " + std::to_string(texture.faces.size()) + " face(s) where the shape has " +
                    std::to_string(faces));
  for (const Rgba8Surface& face : texture.faces) {
    if (face.empty() || (face.size() > 1 && texture.shape != TextureShape::kVolume))
      throw CookError("texture: " + std::to_string(face.size()) + " slice(s) in a face that is not a volume");
    for (const Rgba8Image& slice : face) {
      CheckRgba8Image(slice);
      const Rgba8Image& first = texture.faces[0][0];
      if (slice.width != first.width || slice.height != first.height)
        throw CookError("texture: a " + SizeText(slice) + " image beside a " + SizeText(first) + " one");
    }
  }
  const Rgba8Image& first = texture.faces[0][0];
  if (texture.shape == TextureShape::kVolume)
    CheckVolumeSize(first.width, first.height, texture.faces[0].size(), "texture");
  if (texture.shape == TextureShape::kCube && first.width != first.height)
    throw CookError("texture: cube faces of " + SizeText(first) + " are not square");
}

Rgba8Texture AssembleCube(std::vector<Rgba8Image> faces) {
  Rgba8Texture cube{TextureShape::kCube, {}};
  for (Rgba8Image& face : faces) cube.faces.push_back({std::move(face)});
  CheckTexture(cube);
  return cube;
}

}  // namespace cook
