#include "tools/cook_input.h"

#include <new>

#include "cook/cook_error.h"
#include "cook/image_texture.h"
#include "imageio/any_image.h"

namespace tools {

ToolError ReadCookSource(std::span<const std::uint8_t> bytes, CookSource* source) {
  imageio::AnyImage image;  // may point into `bytes`
  if (const HRESULT hr = imageio::ReadAnyImage(bytes, &image); FAILED(hr)) return ResultError(hr);
  try {
    if (image.linear)
      source->hdr = cook::FloatTextureFromImage(*image.linear);
    else
      source->ldr = cook::TextureFromImage(image);
    source->deep = std::move(image.deep);
  } catch (const cook::CookError& error) {
    return {error.what(), error.Kind()};
  } catch (const std::bad_alloc&) {
    return {"not enough memory for the image's pixels", base::FailureKind::OutOfMemory};
  }
  return {};
}

ToolError ReadCookInput(std::span<const std::uint8_t> bytes, cook::Rgba8Texture* texture) {
  CookSource source;
  if (ToolError error = ReadCookSource(bytes, &source)) return error;
  if (source.hdr)
    return {"HDR images (Radiance, OpenEXR) are not assembled into cube maps", base::FailureKind::Unsupported};
  *texture = std::move(source.ldr);
  return {};
}

}  // namespace tools
