/*
 * Turns decoded image files into the pipeline's textures. DecodeSurface splits a pixel box into
 * one 8-bit RGBA image per depth slice. TextureFromImage picks the texture shape from the image's
 * layer, face and depth counts, then decodes level 0 of each face that way. The float builders
 * copy or convert HDR, 16-bit and 8-bit sources into float images.
 */
#include "cook/image_texture.h"

#include <algorithm>
#include <string>
#include <utility>

#include "cook/cook_error.h"
#include "cook/srgb.h"
#include "pixel/rgba_doors.h"

namespace cook {

Rgba8Surface DecodeSurface(const pixel::PixelBox& box) {
  if (box.right < box.left || box.bottom < box.top || box.back < box.front)
    throw CookError("image: its rectangle is inverted");
  const std::uint32_t width = box.right - box.left, height = box.bottom - box.top;
  // A box whose back equals its front yields no slices; each slice is read through a copy of the
  // box narrowed to depth one, into rows of width x 4 bytes.
  Rgba8Surface slices(box.back - box.front);
  for (std::uint32_t z = 0; z < slices.size(); ++z) {
    pixel::PixelBox slice = box;
    slice.front = box.front + z, slice.back = box.front + z + 1;
    ResizeRgba8Image(slices[z], width, height);
    if (const std::string error = pixel::DecodeToRgba8(slice, slices[z].bytes.data(), std::size_t{width} * 4);
        !error.empty())
      throw CookError("image: " + error);
  }
  return slices;
}

Rgba8Texture TextureFromImage(const imageio::AnyImage& image) {
  Rgba8Texture texture;
  // An array needs as many faces as layers, so three layers are read as three faces of shape
  // kArray; every refused shape throws before anything is decoded.
  if (image.layers > 0) {
    if (image.faces != image.layers) throw CookError("image: arrays of cube maps are not supported");
    texture.shape = TextureShape::kArray;
  } else if (image.info.depth > 1) {
    if (image.faces != 1) throw CookError("image: a volume that is also a cube map");
    texture.shape = TextureShape::kVolume;
  } else if (image.faces == kCubeFaces) {
    texture.shape = TextureShape::kCube;
  } else if (image.faces != 1) {
    throw CookError("image: " + std::to_string(image.faces) + " faces are neither a texture nor a cube map");
  }
  for (std::uint32_t face = 0; face < image.faces; ++face) texture.faces.push_back(DecodeSurface(image.Box(face, 0)));
  CheckTexture(texture);
  return texture;
}

FloatTexture FloatTextureFromImage(const imageio::FloatImage& image) {
  Image pixels(image.width, image.height, Image::Fill::kUnset);
  std::copy(image.rgba.begin(), image.rgba.end(), pixels.Data());
  FloatTexture texture{TextureShape::kPlain, {}};
  texture.faces.push_back({std::move(pixels)});
  return texture;
}

FloatTexture FloatTextureFromRgba16(const imageio::Rgba16Image& image, ColorSpace space) {
  constexpr double kSteps = 65535.0;
  Image pixels(image.width, image.height, Image::Fill::kUnset);
  float* p = pixels.Data();
  for (std::size_t i = 0; i < image.rgba.size(); ++i) {
    // Dividing by 65535 maps the sample range onto 0..1, so 65535 becomes 1.0 and 32768 about
    // 0.50001; index i % 4 == 3 is alpha, which stays linear.
    const double value = image.rgba[i] / kSteps;
    p[i] = static_cast<float>(i % kChannels != 3 && space == ColorSpace::kSrgb ? SrgbToLinear(value) : value);
  }
  FloatTexture texture{TextureShape::kPlain, {}};
  texture.faces.push_back({std::move(pixels)});
  return texture;
}

// Taking the texture by value lets a caller move it in, so its slices can be released while the
// floats are built.
FloatTexture FloatTextureFromRgba8(Rgba8Texture texture, ColorSpace space) {
  FloatTexture floats{texture.shape, {}};
  for (Rgba8Surface& face : texture.faces) {
    Surface slices;
    for (Rgba8Image& slice : face) {
      slices.push_back(ImageFromRgba8Image(slice, space));
      slice = {};  // each slice's bytes go as soon as its floats are made
    }
    floats.faces.push_back(std::move(slices));
  }
  return floats;
}

}  // namespace cook
