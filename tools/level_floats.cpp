/*
 * Produces one face and level of an image as a float image. An HDR source's linear image is copied
 * whole. Any other image has its record looked up, its format checked and its box cut to a single
 * slice, and is then decoded to four floats per pixel into a buffer of width by height.
 * HoldsFloats reports whether values can pass 0..1, either from the linear image or from the value
 * kind of the format's table row.
 */
#include "tools/level_floats.h"

#include "pixel/format_table.h"
#include "pixel/rgba_doors.h"
#include "tools/software_surface.h"

namespace tools {

ToolError LevelFloats(const imageio::AnyImage& image, std::uint32_t face, std::uint32_t level,
                      imageio::FloatImage* pixels) {
  if (image.linear) {
    // An HDR image has only its linear image, so any face or level but 0, 0 is refused rather than
    // answered with that one image.
    if (face != 0 || level != 0) return {"an HDR image has one face and one level", base::FailureKind::Unsupported};
    *pixels = *image.linear;
    return {};
  }
  const imageio::LoadedImage* record = image.Record(face, level);
  if (record == nullptr) return {"there is no such face or level in the image", base::FailureKind::Unsupported};
  // The record's own format is checked before any buffer is allocated.
  if (ToolError error = RefuseColourless(static_cast<std::uint32_t>(record->format))) return error;
  pixel::PixelBox box = image.Box(face, level);
  // Only the front slice is kept, so a volume level decodes exactly width × height pixels.
  box.back = box.front + 1;
  const std::uint32_t width = box.right - box.left, height = box.bottom - box.top;
  if (const HRESULT hr = imageio::AllocateFloatImage(pixels, width, height, "decode"); FAILED(hr))
    return ResultError(hr);
  // The row stride is width × 4 floats. width is widened before the multiply, so 16384 gives 65536
  // without 32-bit arithmetic.
  if (const std::string error = pixel::DecodeToRgbaF32(box, pixels->rgba.data(), std::size_t{width} * 4);
      !error.empty())
    return {error, base::FailureKind::Unsupported};
  return {};
}

bool HoldsFloats(const imageio::AnyImage& image) {
  if (image.linear) return true;
  // A format missing from the table counts as not float.
  const pixel::FormatDesc* row = pixel::FindAnyFormat(static_cast<std::uint32_t>(image.records.format));
  return row != nullptr && (row->valueKind == pixel::ValueKind::kUfloat || row->valueKind == pixel::ValueKind::kSfloat);
}

}  // namespace tools
