/*
 * Turns a level of pixels in any format of the table into A8R8G8B8 through the texture loader's
 * converter, and reads such a surface back. Decode sends float rows through their own 8-bit RGBA
 * decoding and then decodes that buffer again as A8B8G8R8. Every other format is converted
 * straight into a scratch texture that the object keeps. SurfaceReadLock keeps a surface locked
 * for reading for its lifetime and unlocks it only if the lock was taken.
 */
#include "tools/software_surface.h"

#include <new>
#include <vector>

#include "pixel/format_table.h"
#include "pixel/pixel_box.h"
#include "pixel/rgba_doors.h"
#include "texload/convert_surface.h"

namespace tools {

ToolError RefuseColourless(std::uint32_t format) {
  // Only the bump class is refused; an empty ToolError means the format can be shown.
  if (pixel::LookupFormat(format).formatClass != pixel::kClassBump) return {};
  return {std::string(pixel::FormatName(format)) + " holds bump vectors, not colours, so it has no picture to show",
          base::FailureKind::Unsupported};
}

HRESULT SoftwareSurface::Decode(IDirect3DDevice8* device, const LevelPixels& level) {
  const pixel::FormatDesc* row = pixel::FindAnyFormat(level.format);
  // A float row is first decoded into a tightly packed RGBA buffer, which is then decoded again as
  // A8B8G8R8; that second call takes the non-float path below.
  if (row != nullptr && (row->valueKind == pixel::ValueKind::kUfloat || row->valueKind == pixel::ValueKind::kSfloat)) {
    // The conversions keep float values apart from colour bytes: the row's door makes the bytes.
    std::vector<std::uint8_t> rgba;
    try {
      rgba.resize(std::size_t{level.width} * level.height * 4);  // both sides within the image limits
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    const pixel::PixelBox box = pixel::SurfaceBox(const_cast<std::uint8_t*>(level.bits), level.format, level.pitch,
                                                  level.width, level.height);  // the door only reads it
    // Any non-empty result from the decoder counts as a failure and is reported only as E_FAIL.
    if (!pixel::DecodeToRgba8(box, rgba.data(), std::size_t{level.width} * 4).empty()) return E_FAIL;
    return Decode(device, {rgba.data(), pixel::kFormatA8B8G8R8, level.width * 4, nullptr, level.width, level.height});
  }
  if (const HRESULT hr =
          device->CreateTexture(level.width, level.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, texture_.Out());
      FAILED(hr))
    return hr;
  if (const HRESULT hr = texture_->GetSurfaceLevel(0, surface_.Out()); FAILED(hr)) return hr;
  const RECT sourceRect{0, 0, static_cast<LONG>(level.width), static_cast<LONG>(level.height)};
  return texload::ConvertSurface(surface_.Get(), nullptr, nullptr, level.bits, level.format, level.pitch, level.palette,
                                 &sourceRect, pixel::FilterSelNone, 0);
}

SurfaceReadLock::SurfaceReadLock(IDirect3DSurface8* surface) : surface_(surface) {
  D3DSURFACE_DESC desc{};
  D3DLOCKED_RECT locked{};
  result_ = surface_->GetDesc(&desc);
  // LockRect runs only after GetDesc succeeded, so result_ holds the first failing call's result.
  if (SUCCEEDED(result_)) result_ = surface_->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (SUCCEEDED(result_))
    pixels_ = {desc.Width, desc.Height, static_cast<const std::uint8_t*>(locked.pBits),
               static_cast<std::uint32_t>(locked.Pitch)};
}

// Unlocks only a lock that was taken.
SurfaceReadLock::~SurfaceReadLock() {
  if (SUCCEEDED(result_)) surface_->UnlockRect();
}

}  // namespace tools
