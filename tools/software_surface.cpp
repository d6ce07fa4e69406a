#include "tools/software_surface.h"

#include "pixel/format_table.h"
#include "texload/convert_surface.h"

namespace tools {

ToolError RefuseColourless(std::uint32_t format) {
  if (pixel::LookupFormat(format).formatClass != pixel::kClassBump) return {};
  return {std::string(pixel::FormatName(format)) + " holds bump vectors, not colours, so it has no picture to show",
          base::FailureKind::Unsupported};
}

HRESULT SoftwareSurface::Decode(IDirect3DDevice8* device, const LevelPixels& level) {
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
  if (SUCCEEDED(result_)) result_ = surface_->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (SUCCEEDED(result_))
    pixels_ = {desc.Width, desc.Height, static_cast<const std::uint8_t*>(locked.pBits),
               static_cast<std::uint32_t>(locked.Pitch)};
}

SurfaceReadLock::~SurfaceReadLock() {
  if (SUCCEEDED(result_)) surface_->UnlockRect();
}

}  // namespace tools
