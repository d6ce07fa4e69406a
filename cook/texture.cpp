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
  if (texture.shape == TextureShape::kArray) {
    if (texture.faces.empty()) throw CookError("texture: an array without layers");
  } else if (const std::size_t faces = texture.shape == TextureShape::kCube ? kCubeFaces : 1;
             texture.faces.size() != faces) {
    throw CookError("texture: " + std::to_string(texture.faces.size()) + " face(s) where the shape has " +
                    std::to_string(faces));
  }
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

namespace {

Rgba8Texture Assemble(TextureShape shape, std::vector<Rgba8Image> images) {
  Rgba8Texture texture{shape, {}};
  for (Rgba8Image& image : images) texture.faces.push_back({std::move(image)});
  CheckTexture(texture);
  return texture;
}

}  // namespace

Rgba8Texture AssembleCube(std::vector<Rgba8Image> faces) { return Assemble(TextureShape::kCube, std::move(faces)); }

Rgba8Texture AssembleArray(std::vector<Rgba8Image> layers) { return Assemble(TextureShape::kArray, std::move(layers)); }

}  // namespace cook
