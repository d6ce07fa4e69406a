// plenvora-tex compare A B [--normal-map]: per-channel and RGB PSNR and the largest difference of
// two images of the same size, and for two-channel normal maps the angles between their normals,
// as one JSON line.
#include <cstdio>
#include <string>

#include "tools/command_args.h"
#include "tools/hdr_difference.h"
#include "tools/image_difference.h"
#include "tools/image_source.h"
#include "tools/json_text.h"
#include "tools/level_floats.h"
#include "tools/result_messages.h"
#include "tools/software_surface.h"
#include "tools/tool_device.h"

namespace tools {

namespace {

constexpr const char* kChannelNames[4] = {"r", "g", "b", "a"};

// The top level of the file decoded to A8R8G8B8, as the system decodes it. A failure to read the
// file leaves its reason in LastFailure(); a failed conversion leaves none.
struct DecodedImage {
  ImageSource source;
  SoftwareSurface surface;
};

ToolError DecodeTop(IDirect3DDevice8* device, const std::string& path, DecodedImage* image) {
  if (ToolError error = image->source.Open(path)) return error;
  const imageio::LoadedImage& top = image->source.image.records;
  if (ToolError error = RefuseColourless(static_cast<std::uint32_t>(top.format))) return error;
  const HRESULT hr =
      image->surface.Decode(device, {top.pixels, static_cast<std::uint32_t>(top.format), top.pitch, top.palette,
                                     static_cast<std::uint32_t>(top.right), static_cast<std::uint32_t>(top.bottom)});
  return FAILED(hr) ? ResultError(hr) : ToolError{};
}

// A PSNR in decibels, or the string "inf" for identical channels.
std::string PsnrJson(std::uint64_t squaredError, std::uint64_t samples) {
  const std::optional<double> psnr = Psnr(squaredError, samples);
  if (!psnr) return "\"inf\"";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", *psnr);
  return text;
}

std::string DifferenceJson(const std::string& a, const std::string& b, const imageio::PngPixels& size,
                           const ImageDifference& d) {
  std::string json = "{" + JsonNameField("a", a) + "," + JsonNameField("b", b) +
                     ",\"width\":" + std::to_string(size.width) + ",\"height\":" + std::to_string(size.height) +
                     ",\"psnr\":{";
  for (int c = 0; c < 4; ++c)
    json += std::string("\"") + kChannelNames[c] + "\":" + PsnrJson(d.squaredError[c], d.pixels) + ",";
  json += "\"rgb\":" + PsnrJson(d.squaredError[0] + d.squaredError[1] + d.squaredError[2], 3 * d.pixels) +
          "},\"maxDiff\":{";
  for (int c = 0; c < 4; ++c)
    json += std::string(c > 0 ? "," : "") + "\"" + kChannelNames[c] + "\":" + std::to_string(d.largest[c]);
  return json + "}";
}

std::string AnglesJson(const NormalAngles& angles) {
  char text[96];
  std::snprintf(text, sizeof text, ",\"angle\":{\"mean\":%.4f,\"max\":%.4f}", angles.mean, angles.largest);
  return text;
}

// Two images of which one holds floats, compared as HDR images on level 0; the JSON line, or "" after
// printing the failure.
std::string HdrDifferenceJson(const std::string (&paths)[2]) {
  ImageSource sources[2];
  imageio::FloatImage pixels[2];
  for (int i = 0; i < 2; ++i) {
    ToolError error = sources[i].Open(paths[i], true);
    if (!error) error = LevelFloats(sources[i].image, 0, 0, &pixels[i]);
    if (error) {
      std::fprintf(stderr, "%s\n", ErrorLine(paths[i], error).c_str());
      return {};
    }
  }
  if (pixels[0].width != pixels[1].width || pixels[0].height != pixels[1].height) {
    std::fprintf(stderr, "plenvora-tex compare: %s is %ux%u but %s is %ux%u; only images of the same size compare\n",
                 paths[0].c_str(), pixels[0].width, pixels[0].height, paths[1].c_str(), pixels[1].width,
                 pixels[1].height);
    return {};
  }
  const HdrDifference d = CompareHdr(pixels[0], pixels[1]);
  char number[48];
  std::snprintf(number, sizeof number, "%.6f", d.rmsle);
  std::string json = "{" + JsonNameField("a", paths[0]) + "," + JsonNameField("b", paths[1]) +
                     ",\"width\":" + std::to_string(pixels[0].width) +
                     ",\"height\":" + std::to_string(pixels[0].height) + ",\"rmsle\":" + number +
                     ",\"psnrAtExposure\":{";
  for (std::size_t e = 0; e < kExposureStops.size(); ++e) {
    std::snprintf(number, sizeof number, "%.4f", d.psnr[e].value_or(0.0));
    json += (e > 0 ? ",\"" : "\"") + std::to_string(kExposureStops[e]) + "\":" + (d.psnr[e] ? number : "\"inf\"");
  }
  return json + "}}";
}

// Whether either file holds floats (an HDR source or a float row); a file that cannot be read is
// left to the 8-bit path, which names its failure.
bool EitherHoldsFloats(const std::string (&paths)[2]) {
  for (const std::string& path : paths) {
    ImageSource source;
    if (!source.Open(path, true) && HoldsFloats(source.image)) return true;
  }
  base::ClearFailure();
  return false;
}

}  // namespace

int RunCompare(const TexCommand& self, std::span<const std::string_view> args) {
  bool normalMap = false;
  const ParsedArgs parsed = ParseArgs(args, OptionTable{{}, {}, {{"--normal-map", &normalMap}}});
  if (parsed.help) return PrintCommandHelp(self);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (parsed.positionals.size() != 2) return UsageError(self, "needs exactly two images A and B");
  const std::string paths[2] = {std::string(parsed.positionals[0]), std::string(parsed.positionals[1])};
  if (!normalMap && EitherHoldsFloats(paths)) {
    const std::string json = HdrDifferenceJson(paths);
    if (json.empty()) return kExitFailed;
    std::printf("%s\n", json.c_str());
    return kExitOk;
  }

  ToolWindow window;
  ToolDevice device;
  DecodedImage images[2];
  HRESULT hr = window.Create();
  if (SUCCEEDED(hr)) hr = device.Create(window.Handle());
  if (FAILED(hr)) {
    std::fprintf(stderr, "%s\n", ErrorLine("plenvora-tex compare", ResultError(hr)).c_str());
    return kExitFailed;
  }
  for (int i = 0; i < 2; ++i) {
    if (const ToolError error = DecodeTop(device.Get(), paths[i], &images[i])) {
      std::fprintf(stderr, "%s\n", ErrorLine(paths[i], error).c_str());
      return kExitFailed;
    }
  }
  const SurfaceReadLock lockA(images[0].surface.Surface()), lockB(images[1].surface.Surface());
  if (FAILED(lockA.Result()) || FAILED(lockB.Result())) {
    std::fprintf(
        stderr, "%s\n",
        ErrorLine("plenvora-tex compare", ResultError(FAILED(lockA.Result()) ? lockA.Result() : lockB.Result()))
            .c_str());
    return kExitFailed;
  }
  const imageio::PngPixels &a = lockA.Pixels(), &b = lockB.Pixels();
  if (a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "plenvora-tex compare: %s is %ux%u but %s is %ux%u; only images of the same size compare\n",
                 paths[0].c_str(), a.width, a.height, paths[1].c_str(), b.width, b.height);
    return kExitFailed;
  }
  std::string json = DifferenceJson(paths[0], paths[1], a, Compare(a, b));
  if (normalMap) json += AnglesJson(CompareNormals(a, b));
  std::printf("%s}\n", json.c_str());
  return kExitOk;
}

}  // namespace tools
