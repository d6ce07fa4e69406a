/*
 * Runs one conversion: the input bytes go through texload::LoadTextureFromMemory on a device made
 * for this call, ReadLevels records where each level's pixels sit in the software device's memory,
 * and the job's kind picks the encoder, TextureDdsPieces for every level as DDS or EncodeLevelPng
 * for one decoded level as PNG. LoadedTexture carries the texture, the palette the loader fills
 * and the level records, which point into both, so it must outlive them until the output's owner
 * takes over. Shortfall warnings compare what the loader was asked for with the texture it made.
 */
#include "tools/convert_job.h"

#include <memory>
#include <vector>

#include "imageio/dds_writer.h"
#include "imageio/png_writer.h"
#include "pixel/format_table.h"
#include "platform/softdevice/soft_config.h"
#include "platform/softdevice/soft_surface.h"
#include "texload/texture_from_file.h"
#include "tools/convert_warnings.h"
#include "tools/result_messages.h"
#include "tools/software_surface.h"
#include "tools/tool_device.h"

namespace tools {

namespace {

// The filled texture and the palette its palettized levels index.
struct LoadedTexture {
  base::ComPtr<IDirect3DTexture8> texture;
  // The loader writes the palette here, and each level record points at this array.
  PALETTEENTRY palette[256] = {};
  // Level 0's description: its format and size head the DDS file, and its format decides whether a
  // PNG keeps alpha.
  D3DSURFACE_DESC top{};
  std::vector<LevelPixels> levels;
};

// The loader's failure: its reason or, where the tool can say more about this request, the
// tool's own.
ToolError LoadFailure(HRESULT result, const LoaderArguments& arguments) {
  // Starts from the generic HRESULT message; the two cases below replace only its sentence,
  // keeping the rest.
  ToolError error = ResultError(result);
  const std::string wanted(pixel::FormatName(arguments.format));
  if (result == D3DERR_NOTAVAILABLE && !wanted.empty())
    error.sentence = "the " + std::string(softdevice::ActiveProfile().name) +
                     " profile has no format that can stand in for " + wanted;
  if (result == E_FAIL && pixel::LookupFormat(arguments.format).formatClass == pixel::kClassBump)
    error.sentence = "colour images do not convert into the bump format " + wanted;
  return error;
}

// Level pixels as the device holds them. Default-pool levels cannot be locked, so the tool
// reads the software device's memory directly; the texture keeps it alive.
HRESULT ReadLevels(LoadedTexture& loaded) {
  // Level 0's description is read first, since the DDS header and the PNG channel choice both need
  // it.
  if (const HRESULT hr = loaded.texture->GetLevelDesc(0, &loaded.top); FAILED(hr)) return hr;
  for (DWORD i = 0; i < loaded.texture->GetLevelCount(); ++i) {
    base::ComPtr<IDirect3DSurface8> surface;
    if (const HRESULT hr = loaded.texture->GetSurfaceLevel(i, surface.Out()); FAILED(hr)) return hr;
    // Only the software device's surfaces expose Bits and Layout; any other surface ends the read
    // with E_FAIL.
    auto* soft = dynamic_cast<softdevice::SoftSurface*>(surface.Get());
    if (soft == nullptr) return E_FAIL;
    const softdevice::SurfaceLayout& layout = soft->Layout();
    loaded.levels.push_back({soft->Bits(), static_cast<std::uint32_t>(soft->Format()),
                             static_cast<std::uint32_t>(layout.pitch), loaded.palette, layout.width, layout.height});
  }
  return S_OK;
}

// The DDS file as its header bytes and the texture's own level memory, which the pieces keep alive.
ToolError TextureDdsPieces(const LoadedTexture& loaded, OutputPieces* output) {
  // The texture reference travels with the pieces, so the level memory they point at lives as long
  // as output->owner.
  struct Owner {
    base::ComPtr<IDirect3DTexture8> texture;
    imageio::DdsPieces file;
  };
  auto owner = std::make_shared<Owner>();
  owner->texture = loaded.texture;
  std::vector<imageio::DdsLevel> levels;
  for (const LevelPixels& level : loaded.levels) levels.push_back({level.bits, level.pitch});
  const std::string error = imageio::PlanDdsPieces(
      {static_cast<std::uint32_t>(loaded.top.Format), loaded.top.Width, loaded.top.Height, levels, loaded.palette},
      &owner->file);
  if (!error.empty()) return {error};
  output->pieces = owner->file.InOrder();
  output->owner = std::move(owner);
  return {};
}

ToolError EncodeLevelPng(IDirect3DDevice8* device, const LoadedTexture& loaded, std::uint32_t level,
                         imageio::PngCompression compression, OutputPieces* output) {
  // Valid levels are 0 to size − 1; asking for level 9 of a nine-level chain fails here.
  if (level >= loaded.levels.size())
    return {"there is no level " + std::to_string(level) + ": the texture has " + std::to_string(loaded.levels.size()) +
            " level(s)"};
  SoftwareSurface target;
  // The chosen level is decoded into a surface that can be locked and read, whatever its stored
  // format.
  if (const HRESULT hr = target.Decode(device, loaded.levels[level]); FAILED(hr)) return ResultError(hr);
  const SurfaceReadLock lock(target.Surface());
  if (FAILED(lock.Result())) return ResultError(lock.Result());
  // Alpha is judged from level 0's format: RGBA when it has alpha bits, otherwise RGB.
  const bool alpha = pixel::LookupFormat(loaded.top.Format).alphaBits != 0;
  auto file = std::make_shared<imageio::PngBlocks>();
  const std::string error = imageio::EncodePngPieces(
      lock.Pixels(), alpha ? imageio::PngChannels::kRgba : imageio::PngChannels::kRgb, file.get(), compression);
  // On success the pieces and their PngBlocks owner go out together; on failure output is
  // untouched and the message is returned.
  if (error.empty()) *output = {file->pieces, file};
  return {error};
}

}  // namespace

JobResult ConvertImage(HWND window, const ConvertSettings& settings, const BatchJob& job,
                       std::span<const std::uint8_t> input) {
  JobResult result;
  ToolDevice device;
  // Each call makes its own device on the given window, so parallel jobs share no device.
  if (const HRESULT hr = device.Create(window); FAILED(hr)) {
    result.error = ResultError(hr);
    return result;
  }
  const LoaderArguments& a = settings.loader;
  LoadedTexture loaded;
  imageio::ImageInfo info;
  // Sizes, level count, format, pool, filters and colour key all come from settings; info receives
  // the source image's description.
  if (const HRESULT hr = texload::LoadTextureFromMemory(
          device.Get(), input.data(), static_cast<UINT>(input.size()), a.width, a.height, a.levels, 0, a.format, a.pool,
          a.filter, a.mipFilter, a.colorKey, &info, loaded.palette, loaded.texture.Out());
      FAILED(hr)) {
    result.error = LoadFailure(hr, a);
    return result;
  }
  if (const HRESULT hr = ReadLevels(loaded); FAILED(hr)) {
    result.error = ResultError(hr);
    return result;
  }
  // The face and slice counts read from the input bytes join the loader's info and the texture's
  // real size and level count for the shortfall check.
  const FileLayers layers = DdsLayersOf(input);
  const LoadOutcome outcome{info,
                            layers.faces,
                            layers.slices,
                            loaded.top.Width,
                            loaded.top.Height,
                            static_cast<std::uint32_t>(loaded.levels.size())};
  // Warnings are kept in the result even if encoding below fails.
  result.warnings = ShortfallWarnings(a, outcome, softdevice::ActiveProfile().name);
  // Any kind other than DDS takes the PNG path.
  if (job.kind == OutputKind::kDds) {
    result.error = TextureDdsPieces(loaded, &result.output);
  } else {
    result.error = EncodeLevelPng(device.Get(), loaded, settings.pngLevel, settings.pngCompression, &result.output);
  }
  return result;
}

}  // namespace tools
