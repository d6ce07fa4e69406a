#include "tools/convert_job.h"

#include <vector>

#include "imageio/dds_writer.h"
#include "pixel/format_table.h"
#include "platform/softdevice/soft_config.h"
#include "platform/softdevice/soft_surface.h"
#include "texload/texture_from_file.h"
#include "tools/ansi_name.h"
#include "tools/result_messages.h"
#include "tools/software_surface.h"
#include "tools/tool_device.h"

namespace tools {

namespace {

// The filled texture and the palette its palettized levels index.
struct LoadedTexture {
  base::ComPtr<IDirect3DTexture8> texture;
  PALETTEENTRY palette[256] = {};
  D3DSURFACE_DESC top{};
  std::vector<LevelPixels> levels;
};

// The loader's message and the kind of failure it recorded, with its reason or, where the tool
// can say more about this request, the tool's own.
std::string LoadFailure(HRESULT result, const LoaderArguments& arguments) {
  const base::Failure& failure = base::LastFailure();
  std::string reason = failure.reason;
  const std::string wanted(pixel::FormatName(arguments.format));
  if (result == D3DERR_NOTAVAILABLE && !wanted.empty())
    reason = "the " + std::string(softdevice::ActiveProfile().name) + " profile has no format that can stand in for " +
             wanted;
  if (result == E_FAIL && pixel::LookupFormat(arguments.format).formatClass == pixel::kClassBump)
    reason = "colour images do not convert into the bump format " + wanted;
  return ResultMessage(result) + ReasonSuffix(reason, failure.kind);
}

// Level pixels as the device holds them. Default-pool levels cannot be locked, so the tool
// reads the software device's memory directly; the texture keeps it alive.
HRESULT ReadLevels(LoadedTexture& loaded) {
  if (const HRESULT hr = loaded.texture->GetLevelDesc(0, &loaded.top); FAILED(hr)) return hr;
  for (DWORD i = 0; i < loaded.texture->GetLevelCount(); ++i) {
    base::ComPtr<IDirect3DSurface8> surface;
    if (const HRESULT hr = loaded.texture->GetSurfaceLevel(i, surface.Out()); FAILED(hr)) return hr;
    auto* soft = dynamic_cast<softdevice::SoftSurface*>(surface.Get());
    if (soft == nullptr) return E_FAIL;
    const softdevice::SurfaceLayout& layout = soft->Layout();
    loaded.levels.push_back({soft->Bits(), static_cast<std::uint32_t>(soft->Format()),
                             static_cast<std::uint32_t>(layout.pitch), loaded.palette, layout.width, layout.height});
  }
  return S_OK;
}

std::string WriteTextureDds(const LoadedTexture& loaded, const std::string& output) {
  std::vector<imageio::DdsLevel> levels;
  for (const LevelPixels& level : loaded.levels) levels.push_back({level.bits, level.pitch});
  return imageio::WriteDds(output, {static_cast<std::uint32_t>(loaded.top.Format), loaded.top.Width, loaded.top.Height,
                                    levels, loaded.palette});
}

std::string WriteLevelPng(IDirect3DDevice8* device, const LoadedTexture& loaded, const ConvertSettings& settings,
                          const std::string& output) {
  const std::uint32_t level = settings.pngLevel;
  if (level >= loaded.levels.size())
    return "The texture has " + std::to_string(loaded.levels.size()) + " level(s); there is no level " +
           std::to_string(level) + ".";
  SoftwareSurface target;
  if (const HRESULT hr = target.Decode(device, loaded.levels[level]); FAILED(hr)) return ResultMessage(hr);
  const bool alpha = pixel::LookupFormat(loaded.top.Format).alphaBits != 0;
  return WriteSurfacePng(target.Surface(), output, alpha ? imageio::PngChannels::Rgba : imageio::PngChannels::Rgb,
                         settings.pngCompression);
}

}  // namespace

std::string ConvertFile(HWND window, const ConvertSettings& settings, const std::string& input,
                        const std::string& output) {
  const std::optional<std::string> name = AnsiFileName(input);
  if (!name) return ResultMessage(HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
  ToolDevice device;
  if (const HRESULT hr = device.Create(window); FAILED(hr)) return ResultMessage(hr);
  const LoaderArguments& a = settings.loader;
  LoadedTexture loaded;
  imageio::ImageInfo info;
  if (const HRESULT hr =
          texload::LoadTextureFromFile(device.Get(), name->c_str(), a.width, a.height, a.levels, 0, a.format, a.pool,
                                       a.filter, a.mipFilter, a.colorKey, &info, loaded.palette, loaded.texture.Out());
      FAILED(hr))
    return LoadFailure(hr, a);
  if (const HRESULT hr = ReadLevels(loaded); FAILED(hr)) return ResultMessage(hr);
  const std::string error = settings.kind == OutputKind::Dds ? WriteTextureDds(loaded, output)
                                                             : WriteLevelPng(device.Get(), loaded, settings, output);
  return error.empty() ? error : "cannot write " + output + ": " + error;
}

}  // namespace tools
