/*
 * Turns reader records into 8-bit RGBA. DecodeRecord sizes an image to the record's rectangle and
 * has the pixel decoder fill it. TextureFromImage decodes each record on the face chain and checks
 * the face count. IsTranslucent scans the alpha byte of every slice of every face.
 */
#include "cook/record_decode.h"

#include <string>

#include "cook/cook_error.h"
#include "pixel/pixel_box.h"
#include "pixel/rgba_doors.h"

namespace cook {

Rgba8Image DecodeRecord(const imageio::LoadedImage& record) {
  // Checked before the subtractions below, which would otherwise wrap to huge unsigned sizes.
  if (record.right < record.left || record.bottom < record.top) throw CookError("image: its rectangle is inverted");
  Rgba8Image image;
  ResizeRgba8Image(image, static_cast<std::uint32_t>(record.right - record.left),
                   static_cast<std::uint32_t>(record.bottom - record.top));
  // The box is built out to right and bottom and then given left and top, so it spans just the
  // record's rectangle, decoded into rows of width * 4 bytes.
  pixel::PixelBox box =
      pixel::SurfaceBox(record.pixels, static_cast<std::uint32_t>(record.format), record.pitch,
                        static_cast<std::uint32_t>(record.right), static_cast<std::uint32_t>(record.bottom));
  box.left = static_cast<std::uint32_t>(record.left);
  box.top = static_cast<std::uint32_t>(record.top);
  box.palette = record.palette;
  if (const std::string error = pixel::DecodeToRgba8(box, image.bytes.data(), std::size_t{image.width} * 4);
      !error.empty())
    throw CookError("image: " + error);
  return image;
}

Rgba8Texture TextureFromImage(const imageio::LoadedImage& image) {
  Rgba8Texture texture;
  for (const imageio::LoadedImage* face = &image; face != nullptr; face = face->nextFace)
    texture.faces.push_back({DecodeRecord(*face)});
  // Exactly kCubeFaces faces make a cube and one face keeps the texture's initial shape; any other
  // count throws.
  if (texture.faces.size() == kCubeFaces) {
    texture.shape = TextureShape::kCube;
  } else if (texture.faces.size() != 1) {
    throw CookError("image: " + std::to_string(texture.faces.size()) + " faces are neither a texture nor a cube map");
  }
  CheckTexture(texture);
  return texture;
}

bool IsTranslucent(const Rgba8Texture& texture) {
  for (const Rgba8Surface& face : texture.faces)
    for (const Rgba8Image& slice : face)
      for (std::size_t i = 3; i < slice.bytes.size(); i += 4)
        if (slice.bytes[i] != 255) return true;
  return false;
}

}  // namespace cook
