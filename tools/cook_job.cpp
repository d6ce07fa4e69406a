#include "tools/cook_job.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "cook/cook_error.h"
#include "cook/cook_texture.h"
#include "cook/level_encode.h"
#include "cook/size_rules.h"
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

constexpr const char* kShapeNames[] = {"texture", "volume", "cube map"};

cook::LevelEncoding EncodingOf(const CookSettings& settings, std::uint32_t format, bool translucent) {
  return {format, settings.blocks, translucent, settings.pipeline.space == cook::ColorSpace::kSrgb,
          settings.pipeline.normalMap};
}

// Every level of every face in the output format, face by face, and the writers' views of them.
struct EncodedLevels {
  std::vector<cook::EncodedLevel> encoded;
  std::vector<imageio::DdsLevel> views;

  EncodedLevels(const CookSettings& settings, const cook::CookedTexture& cooked, std::uint32_t format,
                bool translucent) {
    const cook::LevelEncoding encoding = EncodingOf(settings, format, translucent);
    for (const std::vector<cook::Rgba8Surface>& face : cooked.faces)
      for (const cook::Rgba8Surface& level : face) encoded.push_back(cook::EncodeLevel(level, encoding));
    for (const cook::EncodedLevel& level : encoded) views.push_back({level.bytes.data(), level.pitch, level.slicePitch});
  }
};

// What the pieces of a DDS or KTX2 file point into: the encoded levels and the writer's pieces.
template <class Pieces>
struct LevelsAndPieces {
  EncodedLevels levels;
  Pieces file;
};

template <class Pieces>
std::shared_ptr<LevelsAndPieces<Pieces>> EncodeForFile(const CookSettings& settings, const cook::CookedTexture& cooked,
                                                       std::uint32_t format, bool translucent) {
  return std::make_shared<LevelsAndPieces<Pieces>>(
      LevelsAndPieces<Pieces>{{settings, cooked, format, translucent}, {}});
}

// The DDS file as its header bytes and the encoded levels, which the pieces keep alive.
ToolError EncodeDdsFile(const CookSettings& settings, const cook::CookedTexture& cooked, std::uint32_t format,
                        bool translucent, OutputPieces* output) {
  auto owner = EncodeForFile<imageio::DdsPieces>(settings, cooked, format, translucent);
  const std::vector<cook::EncodedLevel>& encoded = owner->levels.encoded;
  imageio::DdsTexture texture{format, encoded[0].width, encoded[0].height, owner->levels.views, nullptr};
  texture.depth = encoded[0].depth;
  texture.cube = cooked.shape == cook::TextureShape::kCube;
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
ToolError EncodeKtx2File(const CookSettings& settings, const cook::CookedTexture& cooked, std::uint32_t format,
                         bool translucent, OutputPieces* output) {
  auto owner = EncodeForFile<imageio::Ktx2Pieces>(settings, cooked, format, translucent);
  const std::vector<cook::EncodedLevel>& encoded = owner->levels.encoded;
  const std::string writer = VersionLine();
  imageio::Ktx2Texture texture;
  texture.format = format;
  texture.width = encoded[0].width;
  texture.height = encoded[0].height;
  texture.depth = encoded[0].depth;
  texture.cube = cooked.shape == cook::TextureShape::kCube;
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

// The refusal of a cube map or volume by an output that holds one image, naming the output that
// holds them; no error for a plain texture.
ToolError OneImageOnly(const cook::CookedTexture& cooked, const char* holds, const char* instead) {
  if (cooked.shape == cook::TextureShape::kPlain) return {};
  return {std::string(holds) + ", not the faces or slices of a " + kShapeNames[static_cast<int>(cooked.shape)] +
              "; write a " + instead,
          base::FailureKind::Unsupported};
}

// Level 0 after the 16-byte header of the plain .astc file; a cube map or volume does not fit it.
ToolError EncodeAstcFile(const CookSettings& settings, const cook::CookedTexture& cooked, std::uint32_t format,
                         bool translucent, OutputPieces* output) {
  if (ToolError error = OneImageOnly(cooked, "an .astc file holds one 2D image", ".ktx2")) return error;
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
std::string AstcLevelsWarning(OutputKind kind, const cook::CookedTexture& cooked) {
  const std::size_t levels = cooked.faces[0].size();
  if (kind != OutputKind::kAstc || levels < 2) return {};
  return "an .astc file holds level 0 only: " + std::to_string(levels - 1) +
         " further level(s) left out (write .ktx2 for the chain, or give --no-mips)";
}

// One level, encoded and decoded back so the picture shows what the texture holds.
ToolError EncodePngFile(const CookSettings& settings, const cook::CookedTexture& cooked, std::uint32_t format,
                        bool translucent, OutputPieces* output) {
  if (ToolError error = OneImageOnly(cooked, "a .png holds one image", ".dds")) return error;
  const std::vector<cook::Rgba8Surface>& levels = cooked.faces[0];
  if (settings.pngLevel >= levels.size())
    return {"there is no level " + std::to_string(settings.pngLevel) + ": the texture has " +
                std::to_string(levels.size()) + " level(s)",
            base::FailureKind::Unsupported};
  const cook::EncodedLevel level = cook::EncodeLevel(levels[settings.pngLevel], EncodingOf(settings, format, translucent));
  const cook::Rgba8Image pixels = cook::DecodeLevelSlice(level, format, 0);
  const bool alpha = pixel::FindAnyFormat(format)->alphaBits != 0;
  auto file = std::make_shared<imageio::PngBlocks>();
  const std::string error = imageio::EncodePngPieces(
      {pixels.width, pixels.height, pixels.bytes.data(), pixels.width * 4, imageio::PixelOrder::kRgba},
      alpha ? imageio::PngChannels::kRgba : imageio::PngChannels::kRgb, file.get(), settings.pngCompression);
  if (!error.empty()) return {error, base::FailureKind::OverLimit};
  *output = {file->pieces, file};
  return {};
}

// The texture cook would make, held to the limits in force (--limit-*) before any work: the sides
// and pixels of level 0 of one face (or volume slice), and the bytes of one face's chain of RGBA
// levels against the memory limit, as the loader holds a texture's levels.
HRESULT CheckOutputLimits(const cook::Rgba8Texture& texture, const cook::CookOptions& options) {
  if (texture.faces.empty() || texture.faces[0].empty()) return S_OK;  // CookTexture says what is wrong
  const cook::Rgba8Image& first = texture.faces[0][0];
  const cook::Size2 size = cook::ResolveSize({first.width, first.height}, options.size);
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

}  // namespace

JobResult CookTextureFile(const CookSettings& requested, OutputKind kind, cook::Rgba8Texture texture) {
  const CookSettings settings = WithThreadsOfThisJob(requested);
  JobResult result;
  try {
    if (const HRESULT hr = CheckOutputLimits(texture, settings.pipeline); FAILED(hr)) return {{}, ResultError(hr), {}};
    const cook::CookedTexture cooked = cook::CookTexture(std::move(texture), settings.pipeline);
    const bool translucent = cooked.translucent;
    const std::uint32_t format = OutputFormat(settings, kind, translucent);
    const auto encode = kind == OutputKind::kPng    ? &EncodePngFile
                        : kind == OutputKind::kKtx2 ? &EncodeKtx2File
                        : kind == OutputKind::kAstc ? &EncodeAstcFile
                                                    : &EncodeDdsFile;
    result.error = encode(settings, cooked, format, translucent, &result.output);
    result.warnings = CookWarnings(settings, cooked, format);
    if (std::string warning = AstcLevelsWarning(kind, cooked); !warning.empty())
      result.warnings.push_back(std::move(warning));
  } catch (const cook::CookError& error) {
    result.error = {error.what(), error.Kind()};
  } catch (const std::bad_alloc&) {
    result.error = {"not enough memory to cook the texture", base::FailureKind::OutOfMemory};
  }
  if (result.error) result.output = {};
  return result;
}

JobResult CookImage(const CookSettings& settings, const BatchJob& job, std::span<const std::uint8_t> input) {
  cook::Rgba8Texture texture;
  if (ToolError error = ReadCookInput(input, &texture)) return {{}, std::move(error), {}};
  return CookTextureFile(settings, job.kind, std::move(texture));
}

}  // namespace tools
