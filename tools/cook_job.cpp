#include "tools/cook_job.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "cook/cook_error.h"
#include "cook/cook_float_texture.h"
#include "cook/cook_texture.h"
#include "cook/image_texture.h"
#include "cook/level_encode.h"
#include "cook/size_rules.h"
#include "cook/srgb.h"
#include "imageio/astc_file.h"
#include "imageio/dds_writer.h"
#include "imageio/image_limits.h"
#include "imageio/ktx2_writer.h"
#include "imageio/png_writer.h"
#include "pixel/format_table.h"
#include "tools/cook_input.h"
#include "tools/cook_warnings.h"
#include "tools/version.h"

namespace tools {

namespace {

constexpr const char* kShapeNames[] = {"texture", "volume", "cube map", "texture array"};

cook::LevelEncoding EncodingOf(const CookSettings& settings, std::uint32_t format, bool translucent) {
  return {format, settings.blocks, translucent, settings.pipeline.space == cook::ColorSpace::kSrgb,
          settings.pipeline.normalMap};
}

// A cooked texture in its output format: every level of every face (or layer), face by face,
// largest first.
struct EncodedTexture {
  cook::TextureShape shape = cook::TextureShape::kPlain;
  std::uint32_t faces = 1;
  std::vector<cook::EncodedLevel> levels;

  // The array's layer count for a writer; 0 or 1 (its default) for other shapes.
  std::uint32_t Layers(std::uint32_t notArray) const { return shape == cook::TextureShape::kArray ? faces : notArray; }
};

// The faces' levels, each encoded by encode(level).
template <class Cooked, class EncodeOne>
EncodedTexture EncodeFaces(const Cooked& cooked, EncodeOne encode) {
  EncodedTexture out{cooked.shape, static_cast<std::uint32_t>(cooked.faces.size()), {}};
  for (const auto& face : cooked.faces)
    for (const auto& level : face) out.levels.push_back(encode(level));
  return out;
}

// The encoded levels and the writers' views of them.
struct EncodedLevels {
  std::vector<cook::EncodedLevel> encoded;
  std::vector<imageio::DdsLevel> views;

  explicit EncodedLevels(std::vector<cook::EncodedLevel> levels) : encoded(std::move(levels)) {
    for (const cook::EncodedLevel& level : encoded)
      views.push_back({level.bytes.data(), level.pitch, level.slicePitch});
  }
};

// What the pieces of a DDS or KTX2 file point into: the encoded levels and the writer's pieces.
template <class Pieces>
struct LevelsAndPieces {
  EncodedLevels levels;
  Pieces file;
};

// The DDS file as its header bytes and the encoded levels, which the pieces keep alive.
ToolError EncodeDdsFile(const CookSettings& settings, EncodedTexture encodedTexture, std::uint32_t format,
                        OutputPieces* output) {
  auto owner = std::make_shared<LevelsAndPieces<imageio::DdsPieces>>(
      LevelsAndPieces<imageio::DdsPieces>{EncodedLevels(std::move(encodedTexture.levels)), {}});
  const std::vector<cook::EncodedLevel>& encoded = owner->levels.encoded;
  imageio::DdsTexture texture{format, encoded[0].width, encoded[0].height, owner->levels.views, nullptr};
  texture.depth = encoded[0].depth;
  texture.cube = encodedTexture.shape == cook::TextureShape::kCube;
  texture.layers = encodedTexture.Layers(1);
  texture.header = settings.header;
  // Only the DX10 header records the colour space; a format without an sRGB twin holds data.
  texture.srgb = settings.header == imageio::DdsHeader::kDx10 && settings.pipeline.space == cook::ColorSpace::kSrgb &&
                 pixel::FindAnyFormat(format)->dxgi.srgb != 0;
  texture.premultiplied = settings.header == imageio::DdsHeader::kDx10 && settings.pipeline.premultiply;
  const std::string error = imageio::PlanDdsPieces(texture, &owner->file);
  if (!error.empty()) return {error, base::FailureKind::OverLimit};
  output->pieces = owner->file.InOrder();
  output->owner = std::move(owner);
  return {};
}

// The KTX2 file as its header bytes and the encoded (or compressed) levels, which the pieces keep
// alive. The colour space is recorded where the format has an _SRGB VkFormat; others hold data.
ToolError EncodeKtx2File(const CookSettings& settings, EncodedTexture encodedTexture, std::uint32_t format,
                         OutputPieces* output) {
  auto owner = std::make_shared<LevelsAndPieces<imageio::Ktx2Pieces>>(
      LevelsAndPieces<imageio::Ktx2Pieces>{EncodedLevels(std::move(encodedTexture.levels)), {}});
  const std::vector<cook::EncodedLevel>& encoded = owner->levels.encoded;
  const std::string writer = VersionLine();
  imageio::Ktx2Texture texture;
  texture.format = format;
  texture.width = encoded[0].width;
  texture.height = encoded[0].height;
  texture.depth = encoded[0].depth;
  texture.cube = encodedTexture.shape == cook::TextureShape::kCube;
  texture.layers = encodedTexture.Layers(0);
  texture.levels = owner->levels.views;
  texture.srgb = settings.pipeline.space == cook::ColorSpace::kSrgb && pixel::FindAnyFormat(format)->vk.srgb != 0;
  texture.premultiplied = settings.pipeline.premultiply;
  texture.zstdLevel = settings.zstdLevel;
  texture.writer = writer;
  const std::string error = imageio::PlanKtx2Pieces(texture, &owner->file);
  if (!error.empty()) return {error, base::FailureKind::Unsupported};
  output->pieces = owner->file.inOrder;
  output->owner = std::move(owner);
  return {};
}

// The refusal of a cube map, volume or array by an output that holds one image, naming the output
// that holds them; no error for a plain texture.
ToolError OneImageOnly(cook::TextureShape shape, const char* holds, const char* instead) {
  if (shape == cook::TextureShape::kPlain) return {};
  return {std::string(holds) + ", not the faces or slices of a " + kShapeNames[static_cast<int>(shape)] +
              "; write a " + instead,
          base::FailureKind::Unsupported};
}

// Level 0 after the 16-byte header of the plain .astc file; a cube map or volume does not fit it.
ToolError EncodeAstcFile(const CookSettings& settings, const cook::CookedTexture& cooked, std::uint32_t format,
                         bool translucent, OutputPieces* output) {
  if (ToolError error = OneImageOnly(cooked.shape, "an .astc file holds one 2D image", ".ktx2")) return error;
  struct AstcFile {
    std::array<std::uint8_t, imageio::kAstcHeaderBytes> header;
    cook::EncodedLevel level;
  };
  auto file = std::make_shared<AstcFile>();
  file->level = cook::EncodeLevel(cooked.faces[0][0], EncodingOf(settings, format, translucent));
  const std::string error = imageio::MakeAstcHeader(format, file->level.width, file->level.height, &file->header);
  if (!error.empty()) return {error, base::FailureKind::OverLimit};
  *output = {{std::span<const std::uint8_t>(file->header), std::span<const std::uint8_t>(file->level.bytes)}, file};
  return {};
}

// The warning for the levels an .astc output leaves out: it holds level 0 only.
template <class Cooked>
std::string AstcLevelsWarning(OutputKind kind, const Cooked& cooked) {
  const std::size_t levels = cooked.faces[0].size();
  if (kind != OutputKind::kAstc || levels < 2) return {};
  return "an .astc file holds level 0 only: " + std::to_string(levels - 1) +
         " further level(s) left out (write .ktx2 for the chain, or give --no-mips)";
}

// A .png shows one level of a plain texture: the problem with showing this one, if any.
ToolError PngLevelProblem(const CookSettings& settings, cook::TextureShape shape, std::size_t levels) {
  if (ToolError error = OneImageOnly(shape, "a .png holds one image", ".dds")) return error;
  if (settings.pngLevel >= levels)
    return {"there is no level " + std::to_string(settings.pngLevel) + ": the texture has " + std::to_string(levels) +
                " level(s)",
            base::FailureKind::Unsupported};
  return {};
}

ToolError WritePng(const cook::Rgba8Image& pixels, bool alpha, OutputPieces* output, const CookSettings& settings) {
  auto file = std::make_shared<imageio::PngBlocks>();
  const std::string error = imageio::EncodePngPieces(
      {pixels.width, pixels.height, pixels.bytes.data(), pixels.width * 4, imageio::PixelOrder::kRgba},
      alpha ? imageio::PngChannels::kRgba : imageio::PngChannels::kRgb, file.get(), settings.pngCompression);
  if (!error.empty()) return {error, base::FailureKind::OverLimit};
  *output = {file->pieces, file};
  return {};
}

// One level, encoded and decoded back so the picture shows what the texture holds.
ToolError EncodePngFile(const CookSettings& settings, const cook::CookedTexture& cooked, std::uint32_t format,
                        bool translucent, OutputPieces* output) {
  if (ToolError problem = PngLevelProblem(settings, cooked.shape, cooked.faces[0].size())) return problem;
  const cook::EncodedLevel level =
      cook::EncodeLevel(cooked.faces[0][settings.pngLevel], EncodingOf(settings, format, translucent));
  return WritePng(cook::DecodeLevelSlice(level, format, 0), pixel::FindAnyFormat(format)->alphaBits != 0, output,
                  settings);
}

// How a float-pipeline level is stored: the float rows hold linear values; the 16-bit UNORM row holds
// colour in the source's encoding, sRGB unless the source is linear (--linear, HDR).
struct FloatStorage {
  cook::LevelEncoding encoding;
  bool srgb = false;

  cook::EncodedLevel Encode(const cook::Surface& level) const {
    if (!srgb) return cook::EncodeFloatLevel(level, encoding);
    cook::Surface encoded = level;
    for (cook::Image& slice : encoded) cook::LinearToSrgb(slice);
    return cook::EncodeFloatLevel(encoded, encoding);
  }
};

// The same for a float texture, through the stated tone curve: the stored values (after --exposure)
// clamped to 0..1 and sRGB encoded (values stored sRGB-encoded are shown as they are).
ToolError EncodeFloatPngFile(const CookSettings& settings, const cook::CookedFloatTexture& cooked,
                             const FloatStorage& storage, OutputPieces* output) {
  if (ToolError problem = PngLevelProblem(settings, cooked.shape, cooked.faces[0].size())) return problem;
  const std::uint32_t format = storage.encoding.format;
  const cook::Image shown = cook::DecodeFloatLevelSlice(storage.Encode(cooked.faces[0][settings.pngLevel]), format, 0);
  return WritePng(cook::Rgba8ImageFromImage(shown, storage.srgb ? cook::ColorSpace::kLinear : cook::ColorSpace::kSrgb),
                  pixel::FindAnyFormat(format)->alphaBits != 0, output, settings);
}

// The texture cook would make, held to the limits in force (--limit-*) before any work: the sides
// and pixels of level 0 of one face (or volume slice), and the bytes of one face's chain of RGBA
// levels against the memory limit, as the loader holds a texture's levels.
template <class Texture>
HRESULT CheckOutputLimits(const Texture& texture, const cook::CookOptions& options) {
  if (texture.faces.empty() || texture.faces[0].empty()) return S_OK;  // the pipeline says what is wrong
  const auto& first = texture.faces[0][0];
  const cook::Size2 size = cook::ResolveSize({cook::WidthOf(first), cook::HeightOf(first)}, options.size);
  std::uint64_t chainBytes = 0, width = size.width, height = size.height, depth = texture.faces[0].size();
  for (std::uint32_t level = 0; options.levels == 0 || level < options.levels; ++level) {
    chainBytes += width * height * depth * 4;
    if (width == 1 && height == 1 && depth == 1) break;
    width = std::max<std::uint64_t>(1, width / 2), height = std::max<std::uint64_t>(1, height / 2);
    depth = std::max<std::uint64_t>(1, depth / 2);
  }
  return imageio::CheckImageLimits("cook", size.width, size.height, chainBytes);
}

// The settings with the threads this job may use: the worker limit (PLENVORA_THREADS, else one per
// core) less the jobs of the batch running beside it.
CookSettings WithThreadsOfThisJob(const CookSettings& settings) {
  CookSettings job = settings;
  const unsigned threads = base::ThreadsForCaller();
  job.pipeline.threads = threads;
  job.blocks.mostThreads = threads;
  return job;
}

// Runs a cook's steps, the pipeline's exceptions becoming the job's failure; a failed job writes nothing.
template <class Steps>
JobResult RunCookSteps(Steps steps) {
  JobResult result;
  try {
    steps(result);
  } catch (const cook::CookError& error) {
    result.error = {error.what(), error.Kind()};
  } catch (const std::bad_alloc&) {
    result.error = {"not enough memory to cook the texture", base::FailureKind::OutOfMemory};
  }
  if (result.error) result.output = {};
  return result;
}

// The cooked texture written as the kind asks: a file of one image (.png, .astc) through
// oneImage(kind), a DDS or KTX2 file of every level encode(level) gives; then the warnings.
template <class Cooked, class EncodeOne, class OneImage>
void WriteCooked(const CookSettings& settings, OutputKind kind, const Cooked& cooked, std::uint32_t format,
                 EncodeOne encode, OneImage oneImage, JobResult& result) {
  if (kind == OutputKind::kPng || kind == OutputKind::kAstc)
    result.error = oneImage(kind);
  else if (kind == OutputKind::kKtx2)
    result.error = EncodeKtx2File(settings, EncodeFaces(cooked, encode), format, &result.output);
  else
    result.error = EncodeDdsFile(settings, EncodeFaces(cooked, encode), format, &result.output);
  result.warnings = CookWarnings(settings, cooked, format);
  if (std::string warning = AstcLevelsWarning(kind, cooked); !warning.empty()) result.warnings.push_back(std::move(warning));
}

}  // namespace

JobResult CookFloatTextureFile(const CookSettings& requested, OutputKind kind, cook::FloatTexture texture,
                               cook::ColorSpace sourceSpace) {
  const CookSettings settings = WithThreadsOfThisJob(requested);
  const std::uint32_t format = settings.format.value_or(pixel::kFormatRgba16f);
  if (!IsFloatPipelineFormat(format))
    return {{},
            {"an HDR source is written to a float format (RGBA16F, RGBA32F, R11G11B10F, RGB9E5, BC6H, BC6H_SF); " +
                 std::string(pixel::FindAnyFormat(format)->name) + " holds 8-bit values",
             base::FailureKind::Unsupported},
            {}};
  if (const HRESULT hr = CheckOutputLimits(texture, settings.pipeline); FAILED(hr)) return {{}, ResultError(hr), {}};
  return RunCookSteps([&](JobResult& result) {
    const cook::CookedFloatTexture cooked = cook::CookFloatTexture(std::move(texture), settings.pipeline);
    const bool unorm = pixel::FindAnyFormat(format)->valueKind == pixel::ValueKind::kUnorm;
    const FloatStorage storage{{format, settings.blocks, cooked.translucent},
                               unorm && sourceSpace == cook::ColorSpace::kSrgb};
    WriteCooked(
        settings, kind, cooked, format, [&](const cook::Surface& level) { return storage.Encode(level); },
        [&](OutputKind one) {
          return one == OutputKind::kPng ? EncodeFloatPngFile(settings, cooked, storage, &result.output)
                                         : ToolError{"an .astc file holds ASTC blocks, not floats",
                                                     base::FailureKind::Unsupported};
        },
        result);
  });
}

JobResult CookTextureFile(const CookSettings& requested, OutputKind kind, cook::Rgba8Texture texture) {
  if (requested.format && IsFloatPipelineFormat(*requested.format))  // linear after decoding
    return CookFloatTextureFile(requested, kind,
                                cook::FloatTextureFromRgba8(std::move(texture), requested.pipeline.space),
                                requested.pipeline.space);
  const CookSettings settings = WithThreadsOfThisJob(requested);
  if (const HRESULT hr = CheckOutputLimits(texture, settings.pipeline); FAILED(hr)) return {{}, ResultError(hr), {}};
  return RunCookSteps([&](JobResult& result) {
    const cook::CookedTexture cooked = cook::CookTexture(std::move(texture), settings.pipeline);
    const bool translucent = cooked.translucent;
    const std::uint32_t format = OutputFormat(settings, kind, translucent);
    const cook::LevelEncoding encoding = EncodingOf(settings, format, translucent);
    WriteCooked(
        settings, kind, cooked, format,
        [&](const cook::Rgba8Surface& level) { return cook::EncodeLevel(level, encoding); },
        [&](OutputKind one) {
          return one == OutputKind::kAstc ? EncodeAstcFile(settings, cooked, format, translucent, &result.output)
                                          : EncodePngFile(settings, cooked, format, translucent, &result.output);
        },
        result);
  });
}

JobResult CookImage(const CookSettings& settings, const BatchJob& job, std::span<const std::uint8_t> input) {
  CookSource source;
  if (ToolError error = ReadCookSource(input, &source)) return {{}, std::move(error), {}};
  if (source.hdr) return CookFloatTextureFile(settings, job.kind, std::move(*source.hdr), cook::ColorSpace::kLinear);
  const cook::ColorSpace space = settings.pipeline.space;
  if (source.deep && settings.format && IsFloatPipelineFormat(*settings.format))  // the 16 bits kept
    return CookFloatTextureFile(settings, job.kind, cook::FloatTextureFromRgba16(*source.deep, space), space);
  return CookTextureFile(settings, job.kind, std::move(source.ldr));
}

}  // namespace tools
