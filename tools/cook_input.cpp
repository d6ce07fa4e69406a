#include "tools/cook_input.h"

#include <new>
#include <string>
#include <vector>

#include "cook/cook_error.h"
#include "cook/record_decode.h"
#include "imageio/dds_file_reader.h"
#include "imageio/dds_layout.h"
#include "imageio/image_memory.h"
#include "imageio/loaded_image.h"
#include "pixel/format_table.h"

namespace tools {

namespace {

ToolError CookFailure(const cook::CookError& error) { return {error.what(), base::FailureKind::BadData}; }

// A volume's slices: the reader's records show slice 0 of level 0; the other slices follow it in
// the file, each as large as it.
void DecodeVolume(std::span<const std::uint8_t> bytes, const imageio::LoadedImage& first, std::uint32_t depth,
                  cook::Rgba8Texture* texture) {
  if (first.nextFace != nullptr) throw cook::CookError("DDS: a volume that is also a cube map");
  const auto height = static_cast<std::uint32_t>(first.bottom - first.top);
  const std::uint64_t sliceBytes =
      std::uint64_t{first.pitch} * pixel::StorageRows(static_cast<std::uint32_t>(first.format), height);
  if (first.pixels < bytes.data() || first.pixels >= bytes.data() + bytes.size())
    throw cook::CookError("DDS: the volume's slices are not in the file's bytes");
  const auto sliceZero = static_cast<std::uint64_t>(first.pixels - bytes.data());
  if (sliceBytes == 0 || (bytes.size() - sliceZero) / sliceBytes < depth)
    throw cook::CookError("DDS: file ends inside the " + std::to_string(depth) + " slices of the volume's top level");
  texture->shape = cook::TextureShape::kVolume;
  texture->faces.assign(1, {});
  for (std::uint32_t z = 0; z < depth; ++z) {
    imageio::LoadedImage slice;  // points into `bytes`, owns nothing
    slice.format = first.format;
    slice.pixels = first.pixels + z * sliceBytes;
    slice.pitch = first.pitch;
    slice.palette = first.palette;
    slice.left = first.left, slice.top = first.top;
    slice.right = first.right, slice.bottom = first.bottom;
    texture->faces[0].push_back(cook::DecodeRecord(slice));
  }
  cook::CheckTexture(*texture);
}

// DDS files through the tool's own reader, which takes DX10 headers and the two-channel block
// formats (ATI1/ATI2, BC4/BC5) as well as every legacy layout; the pixels stay in `bytes`.
ToolError ReadDds(std::span<const std::uint8_t> bytes, cook::Rgba8Texture* texture) {
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  if (const HRESULT hr = imageio::ReadDdsFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()), image, &info);
      FAILED(hr))
    return ResultError(hr);
  if (info.depth > 1)
    DecodeVolume(bytes, image, info.depth, texture);
  else
    *texture = cook::TextureFromImage(image);
  return {};
}

// Every other image the readers take (PNG, JPEG, BMP, TGA, ...), as the loader reads it.
ToolError ReadImage(std::span<const std::uint8_t> bytes, cook::Rgba8Texture* texture) {
  imageio::LoadedImage image;
  if (const HRESULT hr = image.ReadImage(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr); FAILED(hr))
    return ResultError(hr);
  *texture = cook::TextureFromImage(image);
  return {};
}

}  // namespace

ToolError ReadCookInput(std::span<const std::uint8_t> bytes, cook::Rgba8Texture* texture) {
  if (bytes.empty()) return {"the file is empty", base::FailureKind::BadData};
  if (bytes.size() > 0xFFFFFFFFu) return {"the file is larger than 4 GiB", base::FailureKind::OverLimit};
  try {
    return imageio::HasDdsMagic(bytes.data(), bytes.size()) ? ReadDds(bytes, texture) : ReadImage(bytes, texture);
  } catch (const cook::CookError& error) {
    return CookFailure(error);
  } catch (const std::bad_alloc&) {
    return {"not enough memory for the image's pixels", base::FailureKind::OutOfMemory};
  }
}

}  // namespace tools
