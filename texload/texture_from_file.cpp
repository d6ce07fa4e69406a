#include "texload/texture_from_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "base/com_ptr.h"
#include "base/failure.h"
#include "base/worker_pool.h"
#include "imageio/image_limits.h"
#include "pixel/format_table.h"
#include "texload/convert_surface.h"
#include "texload/fill_mip_levels.h"
#include "texload/mapped_file.h"
#include "texload/texture_format_rules.h"
#include "texload/texture_request.h"

namespace texload {

namespace {

inline constexpr UINT kDefault = 0xFFFFFFFFu;
inline constexpr PALETTEENTRY kOpaqueWhite{0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr PALETTEENTRY kTransparentBlack{0, 0, 0, 0};

using Palette = std::array<PALETTEENTRY, 256>;

bool SameEntry(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}

// A8R8G8B8 to the palette's byte order: red, green, blue, alpha.
PALETTEENTRY AsPaletteEntry(D3DCOLOR color) {
  return PALETTEENTRY{static_cast<BYTE>(color >> 16), static_cast<BYTE>(color >> 8), static_cast<BYTE>(color),
                      static_cast<BYTE>(color >> 24)};
}

// Fills the working palette and returns the colour key the conversions still have to apply:
// a palettized image takes the key by clearing its matching entries, so none is left.
D3DCOLOR BuildWorkingPalette(const imageio::LoadedImage& image, D3DCOLOR colorKey, Palette& working) {
  if (image.palette == nullptr) {
    working.fill(kOpaqueWhite);
    return colorKey;
  }
  const PALETTEENTRY key = AsPaletteEntry(colorKey);
  std::transform(image.palette, image.palette + working.size(), working.begin(),
                 [&](const PALETTEENTRY& entry) { return SameEntry(entry, key) ? kTransparentBlack : entry; });
  return 0;
}

bool HasTranslucentEntry(const Palette& palette) {
  return std::ranges::any_of(palette, [](const PALETTEENTRY& e) { return e.peFlags != 0xFF; });
}

// Without a place for the palette a palettized texture could not be used, so it becomes RGB.
// The working palette decides, so entries cleared by the colour key keep their transparency.
D3DFORMAT FormatWithoutPalettePlace(D3DFORMAT format, const Palette& working) {
  if (format == D3DFMT_A8P8) return D3DFMT_A8R8G8B8;
  if (format == D3DFMT_P8) return HasTranslucentEntry(working) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  return format;
}

// Device and conversion failures: memory shortage is worth a retry, anything else means the
// device or the conversion cannot do what was asked.
base::FailureKind KindOfResult(HRESULT result) {
  return result == E_OUTOFMEMORY || result == D3DERR_OUTOFVIDEOMEMORY ? base::FailureKind::OutOfMemory
                                                                      : base::FailureKind::Unsupported;
}

// A format code's name for a reason, as "%.*s" arguments.
struct NameArgument {
  int length;
  const char* text;
};

NameArgument NameOf(D3DFORMAT format) {
  const std::string_view name = pixel::FormatName(static_cast<std::uint32_t>(format));
  return name.empty() ? NameArgument{7, "unknown"} : NameArgument{static_cast<int>(name.size()), name.data()};
}

// What the texture is made of, for the refusals after it is created.
struct TextureShape {
  UINT width, height, levels;
  D3DFORMAT format;
  D3DFORMAT imageFormat;
};

HRESULT RefuseCreation(HRESULT result, const TextureShape& shape, const char* what) {
  const NameArgument format = NameOf(shape.format);
  return base::Fail(result, KindOfResult(result), "the device cannot create %s of %u x %u %.*s with %u level(s)", what,
                    shape.width, shape.height, format.length, format.text, shape.levels);
}

// Bytes of every level of the texture, unpadded; the largest value when that leaves 64 bits.
std::uint64_t TextureBytes(const TextureShape& shape) {
  const auto code = static_cast<std::uint32_t>(shape.format);
  std::uint64_t total = 0;
  UINT width = shape.width, height = shape.height;
  for (UINT level = 0; level < shape.levels; ++level) {
    const std::optional<std::uint64_t> bytes = pixel::StorageSliceBytes(code, width, height);
    if (!bytes || *bytes > UINT64_MAX - total) return UINT64_MAX;
    total += *bytes;
    width = std::max<UINT>(width / 2, 1);
    height = std::max<UINT>(height / 2, 1);
  }
  return total;
}

// The texture's levels are one pixel buffer of the load, held to the memory limit as a decoded
// image is (imageio/image_limits.h).
HRESULT CheckTextureMemory(const TextureShape& shape) {
  const std::uint64_t bytes = TextureBytes(shape), limit = imageio::MaxImageBytes();
  if (bytes <= limit) return S_OK;
  const NameArgument format = NameOf(shape.format);
  return base::Fail(E_OUTOFMEMORY, base::FailureKind::OverLimit,
                    "a texture of %u x %u %.*s with %u level(s) takes %llu bytes, above the memory limit of %llu",
                    shape.width, shape.height, format.length, format.text, shape.levels,
                    static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(limit));
}

UINT ChainLength(const imageio::LoadedImage& image) {
  UINT count = 0;
  for (const imageio::LoadedImage* level = &image; level != nullptr; level = level->nextLevel) ++count;
  return count;
}

// Writes the whole of level `level` of target from an image level.
HRESULT FillLevelFromImage(IDirect3DTexture8* target, UINT level, const imageio::LoadedImage& source,
                           const PALETTEENTRY* dstPalette, const Palette& working, pixel::FilterMode filter,
                           D3DCOLOR colorKey) {
  base::ComPtr<IDirect3DSurface8> surface;
  HRESULT hr = target->GetSurfaceLevel(level, surface.Out());
  if (FAILED(hr)) return hr;
  const RECT rect{source.left, source.top, source.right, source.bottom};
  return ConvertSurface(surface.Get(), dstPalette, nullptr, source.pixels, static_cast<std::uint32_t>(source.format),
                        source.pitch, working.data(), &rect, filter, colorKey);
}

struct FillPlan {
  const PALETTEENTRY* dstPalette;
  const Palette& working;
  pixel::FilterMode filter;
  pixel::FilterMode mipFilter;
  D3DCOLOR colorKey;
  bool deriveFromLevels;
};

HRESULT RefuseImageLevel(HRESULT result, const TextureShape& shape, UINT level) {
  const NameArgument format = NameOf(shape.format), image = NameOf(shape.imageFormat);
  return base::Fail(result, KindOfResult(result), "level %u of the %.*s texture cannot be made from %.*s pixels", level,
                    format.length, format.text, image.length, image.text);
}

HRESULT RefuseMipLevels(HRESULT result, const TextureShape& shape, UINT sourceLevel) {
  const NameArgument format = NameOf(shape.format);
  return base::Fail(result, KindOfResult(result),
                    "the levels below level %u of the %.*s texture cannot be made from it", sourceLevel, format.length,
                    format.text);
}

// Levels the image supplies first; the rest from texture levels already filled, or each
// straight from the last image level used.
HRESULT FillLevels(IDirect3DTexture8* target, const TextureShape& shape, const imageio::LoadedImage& image,
                   const FillPlan& plan) {
  const UINT levels = shape.levels;
  const UINT fromImage = std::min(ChainLength(image), levels);
  const imageio::LoadedImage* last = &image;
  const imageio::LoadedImage* source = &image;
  for (UINT i = 0; i < fromImage; ++i, source = source->nextLevel) {
    HRESULT hr = FillLevelFromImage(target, i, *source, plan.dstPalette, plan.working, plan.filter, plan.colorKey);
    if (FAILED(hr)) return RefuseImageLevel(hr, shape, i);
    last = source;
  }
  if (fromImage == levels) return S_OK;
  if (plan.deriveFromLevels) {
    const HRESULT hr = FillMipLevels(target, plan.working.data(), fromImage - 1, plan.mipFilter);
    return FAILED(hr) ? RefuseMipLevels(hr, shape, fromImage - 1) : hr;
  }
  for (UINT i = fromImage; i < levels; ++i) {
    HRESULT hr = FillLevelFromImage(target, i, *last, plan.dstPalette, plan.working, plan.mipFilter, plan.colorKey);
    if (FAILED(hr)) return RefuseImageLevel(hr, shape, i);
  }
  return S_OK;
}

}  // namespace

HRESULT LoadTextureFromFile(IDirect3DDevice8* device, LPCSTR fileName, UINT width, UINT height, UINT levels,
                            DWORD usage, D3DFORMAT format, D3DPOOL pool, pixel::FilterMode filter,
                            pixel::FilterMode mipFilter, D3DCOLOR colorKey, imageio::ImageInfo* info,
                            PALETTEENTRY* palette, IDirect3DTexture8** texture) {
  MappedFile file;
  HRESULT hr = file.MapFileToMemory(fileName, false);
  if (SUCCEEDED(hr)) {
    hr = LoadTextureFromMemory(device, file.view, file.size, width, height, levels, usage, format, pool, filter,
                               mipFilter, colorKey, info, palette, texture);
  }
  if (file.IsFileOpen()) file.UnmapFile();
  return hr;
}

HRESULT LoadTextureFromMemory(IDirect3DDevice8* device, LPCVOID data, UINT size, UINT width, UINT height, UINT levels,
                              DWORD usage, D3DFORMAT format, D3DPOOL pool, pixel::FilterMode filter,
                              pixel::FilterMode mipFilter, D3DCOLOR colorKey, imageio::ImageInfo* info,
                              PALETTEENTRY* palette, IDirect3DTexture8** texture) {
  base::ClearFailure();
  if (device == nullptr || data == nullptr || size == 0 || texture == nullptr) return D3DERR_INVALIDCALL;
  // A load counts as one thread at work, so loads side by side leave the conversions' worker
  // pool only the cores they do not use themselves.
  const base::WorkerSlot slot;
  imageio::LoadedImage image;
  HRESULT hr = image.ReadImage(data, size, info);
  if (FAILED(hr)) return hr;

  if (width == 0 || width == kDefault) width = static_cast<UINT>(image.right);
  if (height == 0 || height == kDefault) height = static_cast<UINT>(image.bottom);
  const auto imageFormat = static_cast<D3DFORMAT>(image.format);
  if (format == D3DFMT_UNKNOWN) format = DeriveTextureFormat(imageFormat, colorKey != 0);
  if (filter == pixel::FilterDefault) filter = DefaultImageFilter(imageFormat);
  if (mipFilter == pixel::FilterDefault) mipFilter = DefaultMipFilter(imageFormat);
  const bool deriveFromLevels = pixel::FilterSelector(filter) == pixel::FilterSelNone ||
                                pixel::FilterSelector(mipFilter) == pixel::FilterSelPoint ||
                                pixel::FilterSelector(mipFilter) == pixel::FilterSelBox;

  Palette working;
  colorKey = BuildWorkingPalette(image, colorKey, working);
  if (palette != nullptr) {
    std::ranges::copy(working, palette);
  } else {
    format = FormatWithoutPalettePlace(format, working);
  }

  const D3DFORMAT wanted = format;
  if (FAILED(hr = ResolveTextureRequest(device, &width, &height, &levels, usage, &format, pool))) {
    if (hr != D3DERR_NOTAVAILABLE) return hr;
    const NameArgument name = NameOf(wanted);
    return base::Fail(hr, base::FailureKind::Unsupported, "the device has no texture format that can stand in for %.*s",
                      name.length, name.text);
  }
  const TextureShape shape{width, height, levels, format, imageFormat};
  if (FAILED(hr = CheckTextureMemory(shape))) return hr;
  base::ComPtr<IDirect3DTexture8> created;
  if (FAILED(hr = device->CreateTexture(width, height, levels, usage, format, pool, created.Out())))
    return RefuseCreation(hr, shape, "a texture");
  // A default-pool texture cannot be locked, so it is filled through a system-memory twin.
  base::ComPtr<IDirect3DTexture8> twin;
  if (pool == D3DPOOL_DEFAULT &&
      FAILED(hr = device->CreateTexture(width, height, levels, 0, format, D3DPOOL_SYSTEMMEM, twin.Out()))) {
    return RefuseCreation(hr, shape, "the system-memory copy");
  }
  IDirect3DTexture8* target = twin ? twin.Get() : created.Get();

  const FillPlan plan{palette, working, filter, mipFilter, colorKey, deriveFromLevels};
  if (FAILED(hr = FillLevels(target, shape, image, plan))) return hr;
  if (twin && FAILED(hr = device->UpdateTexture(twin.Get(), created.Get())))
    return base::Fail(hr, KindOfResult(hr), "the device cannot copy the filled levels into the texture");
  *texture = created.Detach();
  return S_OK;
}

}  // namespace texload
