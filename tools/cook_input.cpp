/*
 * Reads a file's bytes into an 8-bit RGBA cook texture. A reader failure becomes a ToolError
 * through its HRESULT, and the conversion's cook errors and allocation failures become ToolErrors
 * as well.
 */
#include "tools/cook_input.h"

#include <new>

#include "cook/cook_error.h"
#include "cook/image_texture.h"
#include "imageio/any_image.h"

namespace tools {

ToolError ReadCookInput(std::span<const std::uint8_t> bytes, cook::Rgba8Texture* texture) {
  imageio::AnyImage image;  // may point into `bytes`
  // When the reader fails, no conversion is tried.
  if (const HRESULT hr = imageio::ReadAnyImage(bytes, &image); FAILED(hr)) return ResultError(hr);
  try {
    *texture = cook::TextureFromImage(image);
  } catch (const cook::CookError& error) {
    return {error.what(), error.Kind()};
  } catch (const std::bad_alloc&) {
    return {"not enough memory for the image's pixels", base::FailureKind::OutOfMemory};
  }
  return {};
}

}  // namespace tools
