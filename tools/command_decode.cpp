// plenvora-tex decode FILE OUT [--level N] [--face N] [--layer N] [--to dds|png]: one level as the system
// decodes it, as an RGBA PNG or an A8R8G8B8 DDS chosen by OUT's extension ("-": standard output,
// the kind from --to, PNG by default), or its values as floats in a Radiance .hdr or an OpenEXR .exr.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imageio/dds_writer.h"
#include "imageio/float_image.h"
#include "imageio/openexr_writer.h"
#include "imageio/output_file.h"
#include "imageio/radiance_writer.h"
#include "tools/input_file.h"
#include "tools/output_kind.h"
#include "tools/output_write.h"

#include "tools/command_args.h"
#include "tools/image_source.h"
#include "tools/level_floats.h"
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

// The HDR files decode writes, by OUT's extension, and their writers.
struct FloatFileKind {
  std::string_view extension;
  std::string (*encode)(const imageio::FloatImage& image, std::vector<std::uint8_t>* file);
};

constexpr FloatFileKind kFloatFiles[] = {{".hdr", imageio::EncodeRadiance}, {".exr", imageio::EncodeOpenExr}};

const FloatFileKind* FloatFileOf(std::string_view output) {
  for (const FloatFileKind& kind : kFloatFiles)
    if (output.size() > kind.extension.size() &&
        std::equal(kind.extension.begin(), kind.extension.end(), output.end() - kind.extension.size(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
      return &kind;
  return nullptr;
}

// The record of face `face` of layer `layer` (a cube's face, an array's layer), or why there is none.
ToolError ChooseSurface(const imageio::AnyImage& image, std::optional<std::uint32_t> face,
                        std::optional<std::uint32_t> layer, std::uint32_t* surface) {
  if (face.value_or(0) >= image.FacesPerLayer())
    return {"there is no face " + std::to_string(*face) + ": the image has " + std::to_string(image.FacesPerLayer()) +
            " face(s)"};
  if (layer.value_or(0) >= std::max(image.layers, 1u))
    return {"there is no layer " + std::to_string(*layer) + ": the image " +
            (image.layers > 0 ? "has " + std::to_string(image.layers) + " layer(s)" : "is not an array")};
  *surface = layer.value_or(0) * image.FacesPerLayer() + face.value_or(0);
  return {};
}

int WriteFloatLevel(const FloatFileKind& kind, const std::string& input, const std::string& output,
                    std::optional<std::uint32_t> face, std::optional<std::uint32_t> layer, std::uint32_t level) {
  ImageSource source;
  if (const ToolError error = source.Open(input, true)) return Fail(input, error);
  std::uint32_t surface = 0;
  if (const ToolError error = ChooseSurface(source.image, face, layer, &surface)) return Fail(input, error);
  imageio::FloatImage pixels;
  if (const ToolError error = LevelFloats(source.image, surface, level, &pixels)) return Fail(input, error);
  std::vector<std::uint8_t> file;
  if (const std::string error = kind.encode(pixels, &file); !error.empty())
    return Fail(output, {error, base::FailureKind::OutOfMemory});
  const ToolError error = WriteOutput(output, file);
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
  std::optional<std::uint32_t> level, face, layer;
  std::optional<std::string_view> to;
  const OptionTable table{{{"--level", &level}, {"--face", &face}, {"--layer", &layer}}, {{"--to", &to}}, {}};
  const ParsedArgs parsed = ParseArgs(args, table);
  if (parsed.help) return PrintCommandHelp(self);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (parsed.positionals.size() != 2) return UsageError(self, "needs exactly one FILE and one OUT");
  const std::string input(parsed.positionals[0]), output(parsed.positionals[1]);
  if (input != kStandardStream && output != kStandardStream && !imageio::IsWrittenThrough(output) &&
      SameFile(input, output))
    return UsageError(self, "OUT " + output + " is FILE itself; choose another OUT");
  if (const FloatFileKind* floats = FloatFileOf(output); floats != nullptr && !to)
    return WriteFloatLevel(*floats, input, output, face, layer, level.value_or(0));
  const std::optional<OutputKind> kind = ChooseKind(output, to);
  if (kind == OutputKind::kKtx2 || kind == OutputKind::kAstc)
    return UsageError(self, "decode writes one level as .png or .dds; plenvora-tex cook writes .ktx2 and .astc");
  if (!kind)
    return UsageError(self, "OUT must end in .png or .dds, or be - with --to png|dds; '" + output + "' is neither");

  ImageSource source;
  if (const ToolError error = source.Open(input)) return Fail(input, error);
  const imageio::AnyImage& image = source.image;
  std::uint32_t surface = 0;
  if (const ToolError error = ChooseSurface(image, face, layer, &surface)) return Fail(input, error);
  const imageio::LoadedImage* chosenLevel = image.Record(surface, level.value_or(0));
  if (chosenLevel == nullptr)
    return Fail(input, {"there is no level " + std::to_string(*level) + ": the image has " +
                        std::to_string(source.image.info.mipLevels) + " level(s)"});
  return WriteLevel(*chosenLevel, input, output, *kind);
}

}  // namespace tools
