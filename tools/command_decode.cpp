// plenvora-tex decode FILE OUT.png [--level N] [--face N]: one level as the system decodes it.
#include <cstdio>
#include <string>

#include "pixel/convert_surface.h"
#include "tools/command_args.h"
#include "tools/image_source.h"
#include "tools/result_messages.h"
#include "tools/rgba_png_writer.h"
#include "tools/software_surface.h"

namespace {

// Record `index` steps along a chain (nextFace or nextLevel), or null past its end.
const LoadedImage* Walk(const LoadedImage* record, std::uint32_t index, LoadedImage* LoadedImage::*link) {
  for (; record != nullptr && index > 0; --index) record = record->*link;
  return record;
}

int Fail(const std::string& name, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
  return kExitFailed;
}

// Converts the level into an A8R8G8B8 surface and writes that as a PNG.
int WriteLevel(const LoadedImage& level, const std::string& input, const std::string& output) {
  const std::uint32_t width = static_cast<std::uint32_t>(level.right - level.left);
  const std::uint32_t height = static_cast<std::uint32_t>(level.bottom - level.top);
  SoftwareSurface target;
  if (const HRESULT hr = target.Create(width, height); FAILED(hr)) return Fail(input, ResultMessage(hr));
  const RECT sourceRect{level.left, level.top, level.right, level.bottom};
  if (const HRESULT hr = ConvertSurface(target.Surface(), nullptr, nullptr, level.pixels,
                                        static_cast<std::uint32_t>(level.format), level.pitch, level.palette,
                                        &sourceRect, FilterSelNone, 0);
      FAILED(hr))
    return Fail(input, ResultMessage(hr));
  D3DLOCKED_RECT locked{};
  if (const HRESULT hr = target.Surface()->LockRect(&locked, nullptr, D3DLOCK_READONLY); FAILED(hr))
    return Fail(input, ResultMessage(hr));
  const std::string error = WriteRgbaPng(output, width, height, static_cast<const std::uint8_t*>(locked.pBits),
                                         static_cast<std::uint32_t>(locked.Pitch));
  target.Surface()->UnlockRect();
  return error.empty() ? kExitOk : Fail(output, error);
}

}  // namespace

int RunDecode(const TexCommand& self, std::span<const std::string_view> args) {
  std::optional<std::uint32_t> level, face;
  const IntegerOption options[] = {{"--level", &level}, {"--face", &face}};
  const ParsedArgs parsed = ParseArgs(args, options);
  if (parsed.help) return PrintCommandHelp(self);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (parsed.positionals.size() != 2) return UsageError(self, "needs exactly one FILE and one OUT.png");
  const std::string input(parsed.positionals[0]), output(parsed.positionals[1]);

  ImageSource source;
  if (const HRESULT hr = source.Open(input); FAILED(hr)) return Fail(input, ResultMessage(hr));
  const LoadedImage* chosenFace = Walk(&source.image, face.value_or(0), &LoadedImage::nextFace);
  if (chosenFace == nullptr)
    return Fail(input, "The image has " + std::to_string(CountFaces(source.image)) + " face(s); there is no face " +
                           std::to_string(*face) + ".");
  const LoadedImage* chosenLevel = Walk(chosenFace, level.value_or(0), &LoadedImage::nextLevel);
  if (chosenLevel == nullptr)
    return Fail(input, "The image has " + std::to_string(source.info.mipLevels) + " level(s); there is no level " +
                           std::to_string(*level) + ".");
  return WriteLevel(*chosenLevel, input, output);
}
