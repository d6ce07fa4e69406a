// plenvora-tex decode FILE OUT [--level N] [--face N] [--to dds|png]: one level as the system
// decodes it, as an RGBA PNG or an A8R8G8B8 DDS chosen by OUT's extension ("-": standard output,
// the kind from --to, PNG by default).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imageio/dds_writer.h"
#include "imageio/output_file.h"
#include "tools/input_file.h"
#include "tools/output_kind.h"
#include "tools/output_write.h"

#include "tools/command_args.h"
#include "tools/image_source.h"
#include "tools/result_messages.h"
#include "tools/software_surface.h"
#include "tools/tool_device.h"

namespace tools {

namespace {

int Fail(const std::string& name, const ToolError& error) {
  std::fprintf(stderr, "%s\n", ErrorLine(name, error).c_str());
  return kExitFailed;
}

// The decoded A8R8G8B8 pixels as a file of the kind asked for; a DDS file's pieces point into
// the pixels.
std::string EncodeLevel(const imageio::PngPixels& pixels, OutputKind kind, OutputPieces* output) {
  if (kind == OutputKind::kPng) {
    auto file = std::make_shared<imageio::PngBlocks>();
    std::string error = imageio::EncodePngPieces(pixels, imageio::PngChannels::kRgba, file.get());
    if (error.empty()) *output = {file->pieces, file};
    return error;
  }
  const imageio::DdsLevel level{pixels.bytes, pixels.pitch};
  auto file = std::make_shared<imageio::DdsPieces>();
  std::string error =
      imageio::PlanDdsPieces({D3DFMT_A8R8G8B8, pixels.width, pixels.height, {&level, 1}, nullptr}, file.get());
  if (!error.empty()) return error;
  output->pieces = file->InOrder();
  output->owner = std::move(file);
  return {};
}

// Converts the level into an A8R8G8B8 surface and writes that as the kind of file asked for.
int WriteLevel(const imageio::LoadedImage& level, const std::string& input, const std::string& output,
               OutputKind kind) {
  if (const ToolError error = RefuseColourless(static_cast<std::uint32_t>(level.format))) return Fail(input, error);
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
  const SurfaceReadLock lock(target.Surface());
  if (FAILED(lock.Result())) return Fail(input, ResultError(lock.Result()));
  OutputPieces file;
  if (const std::string error = EncodeLevel(lock.Pixels(), kind, &file); !error.empty())
    return Fail(input, {error, base::LastFailure().kind});
  const ToolError error = WriteOutput(output, file.pieces);
  return error ? Fail(output, error) : kExitOk;
}

// The kind of file OUT names: its extension, or --to (PNG by default) for standard output.
std::optional<OutputKind> ChooseKind(std::string_view output, std::optional<std::string_view> to) {
  if (output == kStandardStream || (!OutputKindOf(output) && imageio::IsWrittenThrough(std::string(output))))
    return to ? ParseOutputKind(*to) : OutputKind::kPng;  // standard output, a device, a FIFO
  if (to && ParseOutputKind(*to) != OutputKindOf(output)) return std::nullopt;
  return OutputKindOf(output);
}

}  // namespace

int RunDecode(const TexCommand& self, std::span<const std::string_view> args) {
  std::optional<std::uint32_t> level, face;
  std::optional<std::string_view> to;
  const OptionTable table{{{"--level", &level}, {"--face", &face}}, {{"--to", &to}}, {}};
  const ParsedArgs parsed = ParseArgs(args, table);
  if (parsed.help) return PrintCommandHelp(self);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (parsed.positionals.size() != 2) return UsageError(self, "needs exactly one FILE and one OUT");
  const std::string input(parsed.positionals[0]), output(parsed.positionals[1]);
  if (input != kStandardStream && output != kStandardStream && !imageio::IsWrittenThrough(output) &&
      SameFile(input, output))
    return UsageError(self, "OUT " + output + " is FILE itself; choose another OUT");
  const std::optional<OutputKind> kind = ChooseKind(output, to);
  if (kind == OutputKind::kKtx2 || kind == OutputKind::kAstc)
    return UsageError(self, "decode writes one level as .png or .dds; plenvora-tex cook writes .ktx2 and .astc");
  if (!kind)
    return UsageError(self, "OUT must end in .png or .dds, or be - with --to png|dds; '" + output + "' is neither");

  ImageSource source;
  if (const ToolError error = source.Open(input)) return Fail(input, error);
  if (face.value_or(0) >= source.image.faces)
    return Fail(input, {"there is no face " + std::to_string(*face) + ": the image has " +
                        std::to_string(source.image.faces) + " face(s)"});
  const imageio::LoadedImage* chosenLevel = source.image.Record(face.value_or(0), level.value_or(0));
  if (chosenLevel == nullptr)
    return Fail(input, {"there is no level " + std::to_string(*level) + ": the image has " +
                        std::to_string(source.image.info.mipLevels) + " level(s)"});
  return WriteLevel(*chosenLevel, input, output, *kind);
}

}  // namespace tools
