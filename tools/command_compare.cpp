// plenvora-tex compare A B [--normal-map] [--all-levels] [--swizzle CCCC]: per-channel and RGB PSNR, luma SSIM and
// the largest difference of two images of the same size, and for two-channel normal maps the angles
// between their normals, as one JSON line (one per face and level with --all-levels).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cook/swizzle.h"
#include "tools/command_args.h"
#include "tools/image_difference.h"
#include "tools/image_source.h"
#include "tools/json_text.h"
#include "tools/result_messages.h"
#include "tools/ssim.h"
#include "tools/software_surface.h"
#include "tools/tool_device.h"

namespace tools {

namespace {

constexpr const char* kChannelNames[4] = {"r", "g", "b", "a"};

// A level of a face decoded to A8R8G8B8, as the system decodes it. A failure to read the file
// leaves its reason in LastFailure(); a failed conversion leaves none.
ToolError DecodeLevel(IDirect3DDevice8* device, const imageio::AnyImage& image, std::uint32_t face,
                      std::uint32_t level, SoftwareSurface* surface) {
  const imageio::LoadedImage& record = *image.Record(face, level);
  if (ToolError error = RefuseColourless(static_cast<std::uint32_t>(record.format))) return error;
  const HRESULT hr = surface->Decode(
      device, {record.pixels, static_cast<std::uint32_t>(record.format), record.pitch, record.palette,
               static_cast<std::uint32_t>(record.right), static_cast<std::uint32_t>(record.bottom)});
  return FAILED(hr) ? ResultError(hr) : ToolError{};
}

// Where two channels agree exactly PSNR is infinite; the JSON number 999 stands for it, above any
// finite PSNR of 8-bit images (10 log10(255^2 N) < 150 dB for every size the tool reads).
constexpr double kIdenticalPsnr = 999;

std::string PsnrJson(std::uint64_t squaredError, std::uint64_t samples) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", Psnr(squaredError, samples).value_or(kIdenticalPsnr));
  return text;
}

std::string DifferenceJson(const imageio::PngPixels& a, const imageio::PngPixels& b) {
  const ImageDifference d = Compare(a, b);
  std::string json = ",\"width\":" + std::to_string(a.width) + ",\"height\":" + std::to_string(a.height) + ",\"psnr\":{";
  for (int c = 0; c < 4; ++c)
    json += std::string("\"") + kChannelNames[c] + "\":" + PsnrJson(d.squaredError[c], d.pixels) + ",";
  json += "\"rgb\":" + PsnrJson(d.squaredError[0] + d.squaredError[1] + d.squaredError[2], 3 * d.pixels) +
          "},\"maxDiff\":{";
  for (int c = 0; c < 4; ++c)
    json += std::string(c > 0 ? "," : "") + "\"" + kChannelNames[c] + "\":" + std::to_string(d.largest[c]);
  char ssim[32];
  std::snprintf(ssim, sizeof ssim, "},\"ssim\":%.6f", Ssim(a, b));
  return json + ssim;
}

std::string AnglesJson(const NormalAngles& angles) {
  char text[96];
  std::snprintf(text, sizeof text, ",\"angle\":{\"mean\":%.4f,\"max\":%.4f}", angles.mean, angles.largest);
  return text;
}

struct CompareRun {
  std::string paths[2];
  bool normalMap = false;
  std::optional<cook::Swizzle> swizzle;  // how cook --swizzle wrote B
  IDirect3DDevice8* device = nullptr;
};

// B's pixels with cook's swizzle undone: each source channel the swizzle moved comes back from
// where it went; a channel it did not carry cannot be told apart and is taken from A, so it
// compares equal. Bytes blue, green, red, alpha, rows packed.
std::vector<std::uint8_t> Unswizzled(const imageio::PngPixels& a, const imageio::PngPixels& b, const cook::Swizzle& swizzle) {
  constexpr int kByteOfChannel[4] = {2, 1, 0, 3};  // R, G, B, A in bytes blue, green, red, alpha
  std::vector<std::uint8_t> out(std::size_t{b.width} * b.height * 4);
  for (std::uint32_t y = 0; y < b.height; ++y)
    for (std::uint32_t x = 0; x < b.width; ++x) {
      const std::uint8_t* from = b.bytes + std::size_t{y} * b.pitch + 4 * x;
      const std::uint8_t* same = a.bytes + std::size_t{y} * a.pitch + 4 * x;
      std::uint8_t* to = &out[(std::size_t{y} * b.width + x) * 4];
      for (int c = 0; c < 4; ++c) to[kByteOfChannel[c]] = same[kByteOfChannel[c]];
      for (int c = 0; c < 4; ++c)
        if (const std::uint8_t source = swizzle.source[static_cast<std::size_t>(c)]; source < 4)
          to[kByteOfChannel[source]] = from[kByteOfChannel[c]];
    }
  return out;
}

// Face `face`, level `level` of both images compared: the JSON fields after the names, or a failure.
ToolError CompareLevel(const CompareRun& run, const ImageSource (&sources)[2], std::uint32_t face,
                       std::uint32_t level, std::string* json) {
  SoftwareSurface surfaces[2];
  for (int i = 0; i < 2; ++i)
    if (ToolError error = DecodeLevel(run.device, sources[i].image, face, level, &surfaces[i])) return error;
  const SurfaceReadLock lockA(surfaces[0].Surface()), lockB(surfaces[1].Surface());
  if (FAILED(lockA.Result()) || FAILED(lockB.Result()))
    return ResultError(FAILED(lockA.Result()) ? lockA.Result() : lockB.Result());
  const imageio::PngPixels& a = lockA.Pixels();
  imageio::PngPixels b = lockB.Pixels();
  if (a.width != b.width || a.height != b.height)
    return {run.paths[0] + " is " + std::to_string(a.width) + "x" + std::to_string(a.height) + " but " + run.paths[1] +
                " is " + std::to_string(b.width) + "x" + std::to_string(b.height) + "; only images of the same size compare",
            base::FailureKind::Unsupported};
  std::vector<std::uint8_t> unswizzled;
  if (run.swizzle) {
    unswizzled = Unswizzled(a, b, *run.swizzle);
    b = {b.width, b.height, unswizzled.data(), b.width * 4};
  }
  *json = DifferenceJson(a, b);
  if (run.normalMap) *json += AnglesJson(CompareNormals(a, b));
  return {};
}

}  // namespace

int RunCompare(const TexCommand& self, std::span<const std::string_view> args) {
  CompareRun run;
  bool allLevels = false;
  std::optional<std::string_view> swizzle;
  const ParsedArgs parsed = ParseArgs(args, OptionTable{{}, {{"--swizzle", &swizzle}},
                                                        {{"--normal-map", &run.normalMap}, {"--all-levels", &allLevels}}});
  if (parsed.help) return PrintCommandHelp(self);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (swizzle && !(run.swizzle = cook::ParseSwizzle(*swizzle)))
    return UsageError(self, "--swizzle takes four of r, g, b, a, 0, 1 as cook's --swizzle wrote B, not '" +
                                std::string(*swizzle) + "'");
  if (parsed.positionals.size() != 2) return UsageError(self, "needs exactly two images A and B");
  run.paths[0] = std::string(parsed.positionals[0]), run.paths[1] = std::string(parsed.positionals[1]);

  ToolWindow window;
  ToolDevice device;
  HRESULT hr = window.Create();
  if (SUCCEEDED(hr)) hr = device.Create(window.Handle());
  const auto fail = [](const std::string& name, const ToolError& error) {
    std::fprintf(stderr, "%s\n", ErrorLine(name, error).c_str());
    return kExitFailed;
  };
  if (FAILED(hr)) return fail("plenvora-tex compare", ResultError(hr));
  run.device = device.Get();
  ImageSource sources[2];
  for (int i = 0; i < 2; ++i)
    if (const ToolError error = sources[i].Open(run.paths[i])) return fail(run.paths[i], error);
  const imageio::AnyImage &a = sources[0].image, &b = sources[1].image;
  if (allLevels && (a.faces != b.faces || a.info.mipLevels != b.info.mipLevels))
    return fail("plenvora-tex compare", {run.paths[0] + " has " + std::to_string(a.faces) + " face(s) of " +
                                             std::to_string(a.info.mipLevels) + " level(s) but " + run.paths[1] + " " +
                                             std::to_string(b.faces) + " of " + std::to_string(b.info.mipLevels) +
                                             "; --all-levels compares textures of the same shape",
                                         base::FailureKind::Unsupported});
  const std::string names = "{" + JsonNameField("a", run.paths[0]) + "," + JsonNameField("b", run.paths[1]);
  const std::uint32_t faces = allLevels ? a.faces : 1, levels = allLevels ? a.info.mipLevels : 1;
  for (std::uint32_t face = 0; face < faces; ++face)
    for (std::uint32_t level = 0; level < levels; ++level) {
      std::string json;
      if (const ToolError error = CompareLevel(run, sources, face, level, &json))
        return fail("plenvora-tex compare", error);
      const std::string where =
          allLevels ? ",\"face\":" + std::to_string(face) + ",\"level\":" + std::to_string(level) : std::string();
      std::printf("%s%s%s}\n", names.c_str(), where.c_str(), json.c_str());
    }
  return kExitOk;
}

}  // namespace tools
