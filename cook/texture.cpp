/*
 * Validates textures of either pixel type through one template and builds cube maps and arrays
 * from loose images. CheckFaces checks the face count against the shape, and that only volumes
 * hold more than one slice per face. It then checks that every slice passes CheckSlice and matches
 * the first slice's size, followed by the volume size and cube squareness. Assemble wraps each
 * image as a one-slice face and runs the same check, so AssembleCube and AssembleArray return a
 * texture that passed CheckTexture or throw CookError.
 */
#include "cook/texture.h"

#include <string>

#include "cook/cook_error.h"
#include "cook/image.h"

namespace cook {

namespace {

template <class Slice>
std::string SizeText(const Slice& image) {
  return std::to_string(WidthOf(image)) + " x " + std::to_string(HeightOf(image));
}

// The checks of both kinds of texture: faces of slices of one type.
template <class Slice>
void CheckFaces(TextureShape shape, const std::vector<std::vector<Slice>>& faces) {
  // Arrays accept any nonzero layer count; cubes need exactly kCubeFaces, and plain and volume
  // textures need exactly one face.
  if (shape == TextureShape::kArray) {
    if (faces.empty()) throw CookError("texture: an array without layers");
  } else if (const std::size_t count = shape == TextureShape::kCube ? kCubeFaces : 1; faces.size() != count) {
    throw CookError("texture: " + std::to_string(faces.size()) + " face(s) where the shape has " +
                    std::to_string(count));
  }
  for (const std::vector<Slice>& face : faces) {
    // Empty faces are rejected for every shape, which keeps faces[0][0] valid below.
    if (face.empty() || (face.size() > 1 && shape != TextureShape::kVolume))
      throw CookError("texture: " + std::to_string(face.size()) + " slice(s) in a face that is not a volume");
    for (const Slice& slice : face) {
      CheckSlice(slice);
      const Slice& first = faces[0][0];
      if (WidthOf(slice) != WidthOf(first) || HeightOf(slice) != HeightOf(first))
        throw CookError("texture: a " + SizeText(slice) + " image beside a " + SizeText(first) + " one");
    }
  }
  // faces[0][0] exists here, because the count checks guarantee at least one face and the loop has
  // rejected empty faces.
  const Slice& first = faces[0][0];
  // A volume's depth is its slice count, checked together with its width and height.
  if (shape == TextureShape::kVolume) CheckVolumeSize(WidthOf(first), HeightOf(first), faces[0].size(), "texture");
  if (shape == TextureShape::kCube && WidthOf(first) != HeightOf(first))
    throw CookError("texture: cube faces of " + SizeText(first) + " are not square");
}

}  // namespace

void CheckTexture(const Rgba8Texture& texture) { CheckFaces(texture.shape, texture.faces); }
void CheckTexture(const FloatTexture& texture) { CheckFaces(texture.shape, texture.faces); }

namespace {

Rgba8Texture Assemble(TextureShape shape, std::vector<Rgba8Image> images) {
  Rgba8Texture texture{shape, {}};
  // Each image is moved into a face of its own with one slice, so a cube's six images become six
  // faces.
  for (Rgba8Image& image : images) texture.faces.push_back({std::move(image)});
  CheckTexture(texture);
  return texture;
}

}  // namespace

Rgba8Texture AssembleCube(std::vector<Rgba8Image> faces) { return Assemble(TextureShape::kCube, std::move(faces)); }

Rgba8Texture AssembleArray(std::vector<Rgba8Image> layers) { return Assemble(TextureShape::kArray, std::move(layers)); }

}  // namespace cook
