// plenvora-tex decode FILE OUT.png [--level N] [--face N]: one level as the system decodes it.
#include <cstdio>
#include <string>

#include "tools/command_args.h"
#include "tools/image_source.h"
#include "tools/result_messages.h"
#include "tools/software_surface.h"
#include "tools/tool_device.h"

namespace tools {

namespace {

// Record `index` steps along a chain (nextFace or nextLevel), or null past its end.
const imageio::LoadedImage* Walk(const imageio::LoadedImage* record, std::uint32_t index,
                                 imageio::LoadedImage* imageio::LoadedImage::*link) {
  for (; record != nullptr && index > 0; --index) record = record->*link;
  return record;
}

int Fail(const std::string& name, const ToolError& error) {
  std::fprintf(stderr, "%s\n", ErrorLine(name, error).c_str());
  return kExitFailed;
}

// Converts the level into an A8R8G8B8 surface and writes that as a PNG.
int WriteLevel(const imageio::LoadedImage& level, const std::string& input, const std::string& output) {
  ToolWindow window;
  ToolDevice device;
  SoftwareSurface target;
  HRESULT hr = window.Create();
  if (SUCCEEDED(hr)) hr = device.Create(window.Handle());
  if (SUCCEEDED(hr))
    hr = target.Decode(device.Get(),
                       {level.pixels, static_cast<std::uint32_t>(level.format), level.pitch, level.palette,
                        static_cast<std::uint32_t>(level.right), static_cast<std::uint32_t>(level.bottom)});
  if (FAILED(hr)) return Fail(input, ResultError(hr));
  const std::string error = WriteSurfacePng(target.Surface(), output, imageio::PngChannels::Rgba);
  return error.empty() ? kExitOk : Fail(output, {error, base::LastFailure().kind});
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
  if (const ToolError error = source.Open(input)) return Fail(input, error);
  const imageio::LoadedImage* chosenFace = Walk(&source.image, face.value_or(0), &imageio::LoadedImage::nextFace);
  if (chosenFace == nullptr)
    return Fail(input, {"there is no face " + std::to_string(*face) + ": the image has " +
                        std::to_string(CountFaces(source.image)) + " face(s)"});
  const imageio::LoadedImage* chosenLevel = Walk(chosenFace, level.value_or(0), &imageio::LoadedImage::nextLevel);
  if (chosenLevel == nullptr)
    return Fail(input, {"there is no level " + std::to_string(*level) + ": the image has " +
                        std::to_string(source.info.mipLevels) + " level(s)"});
  return WriteLevel(*chosenLevel, input, output);
}

}  // namespace tools
