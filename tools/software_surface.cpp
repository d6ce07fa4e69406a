#include "tools/software_surface.h"

#include <cstring>
#include <vector>

#include "bcn/bcn.h"
#include "pixel/format_table.h"
#include "texload/convert_surface.h"

namespace tools {

namespace {

// The pipeline's rows, which the legacy conversion does not know, decoded to bytes R, G, B, A per
// pixel (`rgba`: width * 4 bytes a row, the caller's).
std::string DecodeA8B8G8R8(const LevelPixels& level, std::uint8_t* rgba) {
  for (std::uint32_t y = 0; y < level.height; ++y)
    std::memcpy(rgba + std::size_t{y} * level.width * 4, level.bits + std::size_t{y} * level.pitch,
                std::size_t{level.width} * 4);
  return {};
}

template <bcn::Format kFormat>
std::string DecodeBlocks(const LevelPixels& level, std::uint8_t* rgba) {
  return bcn::DecodeImage(level.bits, bcn::EncodedBytes(kFormat, level.width, level.height), kFormat, level.width,
                          level.height, rgba, std::size_t{level.width} * 4);
}

struct PipelineDecoder {
  std::uint32_t code;
  std::string (*decode)(const LevelPixels& level, std::uint8_t* rgba);
};

constexpr PipelineDecoder kPipelineDecoders[] = {{pixel::kFormatA8B8G8R8, DecodeA8B8G8R8},
                                                 {pixel::kFormatAti1, DecodeBlocks<bcn::Format::kBC4>},
                                                 {pixel::kFormatAti2, DecodeBlocks<bcn::Format::kBC5>}};

const PipelineDecoder* FindPipelineDecoder(std::uint32_t code) {
  for (const PipelineDecoder& decoder : kPipelineDecoders)
    if (decoder.code == code) return &decoder;
  return nullptr;
}

// Decodes a pipeline row into the locked A8R8G8B8 surface.
HRESULT DecodePipelineRow(IDirect3DSurface8* surface, const PipelineDecoder& decoder, const LevelPixels& level) {
  std::vector<std::uint8_t> rgba(std::size_t{level.width} * level.height * 4);
  if (!decoder.decode(level, rgba.data()).empty()) return E_FAIL;
  D3DLOCKED_RECT locked{};
  if (const HRESULT hr = surface->LockRect(&locked, nullptr, 0); FAILED(hr)) return hr;
  for (std::uint32_t y = 0; y < level.height; ++y) {
    auto* row = static_cast<std::uint8_t*>(locked.pBits) + std::size_t{y} * static_cast<std::size_t>(locked.Pitch);
    const std::uint8_t* from = rgba.data() + std::size_t{y} * level.width * 4;
    for (std::uint32_t x = 0; x < level.width; ++x, from += 4, row += 4) {
      row[0] = from[2];
      row[1] = from[1];
      row[2] = from[0];
      row[3] = from[3];
    }
  }
  return surface->UnlockRect();
}

}  // namespace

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
  if (const PipelineDecoder* decoder = FindPipelineDecoder(level.format))
    return DecodePipelineRow(surface_.Get(), *decoder, level);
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
