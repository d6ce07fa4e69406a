#include "tools/cook_input.h"

#include <cstring>
#include <new>
#include <vector>

#include "cook/cook_error.h"
#include "cook/record_decode.h"
#include "imageio/image_memory.h"
#include "imageio/loaded_image.h"
#include "pixel/format_table.h"

namespace tools {

namespace {

// DDS header fields a volume is known by: the depth flag and field, the second capability word.
constexpr std::uint32_t kDdsMagic = 0x20534444;  // "DDS "
constexpr std::size_t kDdsHeaderEnd = 128;
constexpr std::size_t kFlagsAt = 8, kDepthAt = 24, kMipCountAt = 28, kCaps2At = 112;
constexpr std::uint32_t kDdsdDepth = 0x800000, kCaps2Volume = 0x200000;

std::uint32_t VolumeDepth(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kDdsHeaderEnd || imageio::ReadLE32(bytes.data()) != kDdsMagic) return 1;
  const bool volume = (imageio::ReadLE32(bytes.data() + kFlagsAt) & kDdsdDepth) != 0 ||
                      (imageio::ReadLE32(bytes.data() + kCaps2At) & kCaps2Volume) != 0;
  const std::uint32_t depth = imageio::ReadLE32(bytes.data() + kDepthAt);
  return volume && depth > 1 ? depth : 1;
}

void PutLE32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

ToolError CookFailure(const cook::CookError& error) { return {error.what(), base::FailureKind::BadData}; }

// A volume's slices: the DDS reader reads the header with the volume marks taken out as a plain
// texture of one level (its slice 0, whose format and pitch it establishes); the other slices of
// level 0 follow slice 0 in the file, each as large as it.
ToolError ReadVolume(std::span<const std::uint8_t> bytes, std::uint32_t depth, cook::Rgba8Texture* texture) {
  std::vector<std::uint8_t> plain(bytes.begin(), bytes.end());
  PutLE32(plain.data() + kFlagsAt, imageio::ReadLE32(plain.data() + kFlagsAt) & ~kDdsdDepth);
  PutLE32(plain.data() + kDepthAt, 0);
  PutLE32(plain.data() + kMipCountAt, 1);
  PutLE32(plain.data() + kCaps2At, imageio::ReadLE32(plain.data() + kCaps2At) & ~kCaps2Volume);
  imageio::LoadedImage first;
  if (const HRESULT hr = first.ReadImage(plain.data(), static_cast<std::uint32_t>(plain.size()), nullptr); FAILED(hr))
    return ResultError(hr);
  if (first.nextFace != nullptr) return {"DDS: a volume that is also a cube map", base::FailureKind::BadData};
  const auto height = static_cast<std::uint32_t>(first.bottom - first.top);
  const std::uint64_t sliceBytes =
      std::uint64_t{first.pitch} * pixel::StorageRows(static_cast<std::uint32_t>(first.format), height);
  const auto sliceZero = static_cast<std::uint64_t>(first.pixels - plain.data());
  if (sliceBytes == 0 || (plain.size() - sliceZero) / sliceBytes < depth)
    return {"DDS: file ends inside the " + std::to_string(depth) + " slices of the volume's top level",
            base::FailureKind::BadData};
  texture->shape = cook::TextureShape::kVolume;
  texture->faces.assign(1, {});
  try {
    for (std::uint32_t z = 0; z < depth; ++z) {
      imageio::LoadedImage slice;  // points into `plain`, owns nothing
      slice.format = first.format;
      slice.pixels = first.pixels + z * sliceBytes;
      slice.pitch = first.pitch;
      slice.right = first.right, slice.bottom = first.bottom;
      texture->faces[0].push_back(cook::DecodeRecord(slice));
    }
    cook::CheckTexture(*texture);
  } catch (const cook::CookError& error) {
    return CookFailure(error);
  } catch (const std::bad_alloc&) {
    return {"not enough memory for the volume's slices", base::FailureKind::OutOfMemory};
  }
  return {};
}

}  // namespace

ToolError ReadCookInput(std::span<const std::uint8_t> bytes, cook::Rgba8Texture* texture) {
  if (bytes.empty()) return {"the file is empty", base::FailureKind::BadData};
  if (bytes.size() > 0xFFFFFFFFu) return {"the file is larger than 4 GiB", base::FailureKind::OverLimit};
  if (const std::uint32_t depth = VolumeDepth(bytes); depth > 1) return ReadVolume(bytes, depth, texture);
  imageio::LoadedImage image;
  if (const HRESULT hr = image.ReadImage(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr); FAILED(hr))
    return ResultError(hr);
  try {
    *texture = cook::TextureFromImage(image);
  } catch (const cook::CookError& error) {
    return CookFailure(error);
  } catch (const std::bad_alloc&) {
    return {"not enough memory for the image's pixels", base::FailureKind::OutOfMemory};
  }
  return {};
}

}  // namespace tools
