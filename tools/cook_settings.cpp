/*
 * Turns a CookRequest's option texts into CookSettings and returns the first usage problem as a
 * sentence, or an empty string on success. ToCookSettings runs the size, mip, data and exposure
 * steps on the pipeline options, then the format step on the whole settings. It stops at the first
 * problem, so the settings may be left partly filled. CheckOutputKinds separately checks the
 * options against the output kinds in use. The small Named tables map option words to enum values
 * for Choose and list them in usage messages.
 */
#include "tools/cook_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cook/image.h"
#include "cook/level_encode.h"
#include "imageio/ktx2_writer.h"
#include "pixel/format_names.h"
#include "pixel/format_table.h"
#include "tools/png_level_option.h"

namespace tools {

namespace {

// One accepted word of an option and the value it selects.
template <class Value>
struct Named {
  std::string_view name;
  Value value;
};

// The row order of each table is the order Names lists the words in a usage message.
constexpr Named<bcn::Quality> kQualities[] = {
    {"fast", bcn::Quality::kFast}, {"normal", bcn::Quality::kNormal}, {"high", bcn::Quality::kHigh}};
constexpr Named<bcn::Weights> kWeights[] = {{"uniform", bcn::Weights::kUniform},
                                            {"perceptual", bcn::Weights::kPerceptual}};
constexpr Named<cook::Pow2Rounding> kPow2[] = {
    {"up", cook::Pow2Rounding::kUp}, {"down", cook::Pow2Rounding::kDown}, {"nearest", cook::Pow2Rounding::kNearest}};
constexpr Named<cook::Addressing> kAddressing[] = {{"clamp", cook::Addressing::kClamp},
                                                   {"wrap", cook::Addressing::kWrap}};
constexpr Named<imageio::DdsHeader> kHeaders[] = {{"legacy", imageio::DdsHeader::kLegacy},
                                                  {"dx10", imageio::DdsHeader::kDx10}};
// Linear search with an exact, case-sensitive comparison; the first matching row wins.
template <class Value, std::size_t N>
std::optional<Value> Find(const Named<Value> (&table)[N], std::string_view name) {
  for (const Named<Value>& row : table)
    if (row.name == name) return row.value;
  return std::nullopt;
}

// Joins the table's words with "|"; kPow2 gives "up|down|nearest".
template <class Value, std::size_t N>
std::string Names(const Named<Value> (&table)[N]) {
  std::string names;
  for (const Named<Value>& row : table) names += (names.empty() ? "" : "|") + std::string(row.name);
  return names;
}

// One option's value from its table into *target; the usage problem when the value is not there.
template <class Value, std::size_t N>
std::string Choose(std::optional<std::string_view> text, const char* option, const Named<Value> (&table)[N],
                   Value* target) {
  // An absent option is no problem and leaves *target at the value it already had.
  if (!text) return {};
  const std::optional<Value> value = Find(table, *text);
  if (!value) return std::string(option) + " takes " + Names(table) + ", not '" + std::string(*text) + "'";
  *target = *value;
  return {};
}

// The same as Choose, with kernels looked up through cook::FindKernel; the words in the message
// are fixed text.
std::string ChooseKernel(std::optional<std::string_view> text, const char* option, cook::FilterKind* target) {
  if (!text) return {};
  const cook::FilterKernel* kernel = cook::FindKernel(*text);
  if (kernel == nullptr) return std::string(option) + " takes box|tent|lanczos3, not '" + std::string(*text) + "'";
  *target = kernel->kind;
  return {};
}

std::optional<std::uint32_t> ParseSide(std::string_view text) {
  std::uint32_t value = 0;
  // An empty side is 0. From_chars for an unsigned value rejects a sign, and the check below also
  // rejects trailing text or overflow: "25a" and "-5" both fail.
  if (text.empty()) return 0u;  // "x256": the side follows the aspect
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "WxH" with either side 0 or left out (it then follows the aspect), not both.
std::optional<cook::Size2> ParseResize(std::string_view text) {
  // Splits at the first x or X: "x256" gives 0x256 and "256x" gives 256x0, while "0x0" is refused
  // below.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint32_t> w = ParseSide(text.substr(0, x)), h = ParseSide(text.substr(x + 1));
  if (!w || !h || (*w == 0 && *h == 0)) return std::nullopt;
  return cook::Size2{*w, *h};
}

std::optional<float> ParseFraction(std::string_view text) {
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The negated range test also refuses NaN, so only values in (0, 1] pass.
  if (ec != std::errc() || end != text.data() + text.size() || !(value > 0.0f && value <= 1.0f)) return std::nullopt;
  return value;
}

std::string SizeOptions(const CookRequest& request, cook::CookOptions* pipeline) {
  if (request.resize) {
    const std::optional<cook::Size2> size = ParseResize(*request.resize);
    if (!size) return "--resize takes WxH (one side may be left out or 0), not '" + std::string(*request.resize) + "'";
    // Each side is capped at cook::kMaxSide; a 0 side passes because it follows the aspect.
    if (std::max(size->width, size->height) > cook::kMaxSide)
      return "--resize " + std::string(*request.resize) + ": a side is at most " + std::to_string(cook::kMaxSide);
    pipeline->size.resize = *size;
  }
  // The optional compares equal only when --max-size was given as 0; an absent one is stored as 0
  // below.
  if (request.maxSize == 0u) return "--max-size must be at least 1";
  pipeline->size.maxSize = request.maxSize.value_or(0);
  return Choose(request.pow2, "--pow2", kPow2, &pipeline->size.pow2);
}

std::string ExposureOption(const CookRequest& request, cook::CookOptions* pipeline) {
  if (!request.exposure) return {};
  const std::string_view text = *request.exposure;
  float stops = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), stops);
  // 2^±100 stays a normal float; beyond, every value would become 0 or infinity.
  if (ec != std::errc() || end != text.data() + text.size() || !(std::abs(stops) <= 100.0f))
    return "--exposure takes stops from -100 to 100 (such as -2 or 1.5), not '" + std::string(text) + "'";
  pipeline->exposure = stops;
  return {};
}

std::string MipOptions(const CookRequest& request, cook::CookOptions* pipeline) {
  if (request.noMips && request.levels) return "--no-mips and --levels contradict each other";
  // --no-mips stores 1 level; otherwise the given count is stored, or 0 when none is given.
  pipeline->levels = request.noMips ? 1 : request.levels.value_or(0);
  if (request.coverage) {
    // The parse result is stored even when it is empty, and then reported as a problem.
    pipeline->coverageReference = ParseFraction(*request.coverage);
    if (!pipeline->coverageReference)
      return "--coverage takes an alpha reference above 0 and at most 1, not '" + std::string(*request.coverage) + "'";
  }
  // All three choices run while the list is built, before any problem is returned, so a later
  // option may be stored even when an earlier one fails.
  for (const std::string& problem : {ChooseKernel(request.resizeFilter, "--resize-filter", &pipeline->resizeFilter),
                                     ChooseKernel(request.mipFilter, "--mip-filter", &pipeline->mipFilter),
                                     Choose(request.address, "--address", kAddressing, &pipeline->addressing)})
    if (!problem.empty()) return problem;
  return {};
}

// Colour space, alpha and normal-map options, which exclude each other in places.
std::string DataOptions(const CookRequest& request, cook::CookOptions* pipeline) {
  // --height-to-normal makes a normal map, with everything --normal-map implies.
  const bool normalMap = request.normalMap || request.heightToNormal;
  // Names --normal-map when both options were given.
  const char* normalOption = request.normalMap ? "--normal-map" : "--height-to-normal";
  // These exclusions are checked before any field is set.
  if (normalMap && request.premultiply) return std::string(normalOption) + " and --premultiply exclude each other";
  if (normalMap && request.coverage) return std::string(normalOption) + " and --coverage exclude each other";
  if (request.heightToNormal) {
    float scale = 0;
    const std::string_view text = *request.heightToNormal;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), scale);
    // The scale must lie in (0, 1e6]; the negated test also refuses NaN.
    if (ec != std::errc() || end != text.data() + text.size() || !(scale > 0.0f && scale <= 1e6f))
      return "--height-to-normal takes a scale above 0 (texels of height for a height of 1), not '" +
             std::string(text) + "'";
    pipeline->heightToNormal = scale;
  }
  pipeline->normalMap = normalMap;
  // A normal map is always linear, whatever --linear says.
  pipeline->space = request.linear || normalMap ? cook::ColorSpace::kLinear : cook::ColorSpace::kSrgb;
  pipeline->premultiply = request.premultiply;
  pipeline->flipY = request.flipY;
  pipeline->dropAlpha = request.noAlpha;
  // This check comes after the fields above are set, so a refusal still leaves them changed.
  if (request.noAlpha && (request.premultiply || request.coverage))
    return std::string("--no-alpha and ") + (request.premultiply ? "--premultiply" : "--coverage") +
           " exclude each other";
  if (request.swizzle) {
    const std::optional<cook::Swizzle> swizzle = cook::ParseSwizzle(*request.swizzle);
    if (!swizzle)
      return "--swizzle takes four of r, g, b, a, 0, 1 (one for each output channel), not '" +
             std::string(*request.swizzle) + "'";
    pipeline->swizzle = *swizzle;
  }
  return {};
}

// Dereferences the table row, so the format must be a code the table knows.
bool IsAstcCode(std::uint32_t format) { return pixel::IsAstc(*pixel::FindAnyFormat(format)); }

// Lists, separated by spaces, the names of every format that WhyNotEncodable accepts, followed by
// the alias note.
std::string WritableFormatNames() {
  std::string names;
  for (const pixel::FormatDesc& row : pixel::AllFormats())
    if (cook::WhyNotEncodable(row.code).empty()) names += (names.empty() ? "" : " ") + std::string(row.name);
  return names + " (BC1 to BC5 name DXT1, DXT3, DXT5, ATI1, ATI2)";
}

// The format, the encoder settings and the DDS header, which must be able to name the format.
std::string FormatOptions(const CookRequest& request, CookSettings* settings) {
  if (request.format) {
    settings->format = CookFormatFromName(*request.format);
    if (!settings->format) {
      // The nearest name becomes a "did you mean" hint, and the hint is left out when none is
      // found.
      const std::string_view nearest = pixel::NearestFormatName(*request.format, pixel::AllFormats());
      const std::string hint = nearest.empty() ? "" : "did you mean " + std::string(nearest) + "? ";
      return "unknown format '" + std::string(*request.format) + "'; " + hint + "the formats are " +
             WritableFormatNames();
    }
    if (const std::string why = cook::WhyNotEncodable(*settings->format); !why.empty()) return why;
    const pixel::FormatDesc& row = *pixel::FindAnyFormat(*settings->format);
    // A premultiplied format turns premultiplication on even without --premultiply.
    if (row.premultiplied) settings->pipeline.premultiply = true;
    if (request.premultiply && row.alphaBits == 0)
      return "--premultiply needs a format with alpha; " + std::string(row.name) + " has none";
  }
  // As in MipOptions, all three choices are stored before the first problem is returned.
  for (const std::string& problem : {Choose(request.quality, "--quality", kQualities, &settings->blocks.quality),
                                     Choose(request.weights, "--weights", kWeights, &settings->blocks.weights),
                                     Choose(request.dds, "--dds", kHeaders, &settings->header)})
    if (!problem.empty()) return problem;
  // ASTC has no DXGI number at all: its DDS outputs are refused with their own reason (CheckOutputKinds).
  const bool astc = settings->format && IsAstcCode(*settings->format);
  if (settings->header == imageio::DdsHeader::kDx10 && !astc) {
    // Without a format, the output is A8R8G8B8 or X8R8G8B8; both have DXGI numbers.
    const std::uint32_t format = settings->format.value_or(D3DFMT_A8R8G8B8);
    const pixel::FormatDesc& row = *pixel::FindAnyFormat(format);
    const std::string name(row.name);
    const pixel::FormatNumbers& dxgi = row.dxgi;
    // A plain DXGI number of 0 means the DX10 header cannot name the format.
    if (dxgi.plain == 0) return name + " has no DXGI format; write it with --dds legacy";
    // The float rows hold linear values, which no sRGB twin could mark.
    if (dxgi.srgb == 0 && settings->pipeline.space == cook::ColorSpace::kSrgb && !IsFloatPipelineFormat(format))
      return name + " has no sRGB DXGI format; give --linear for data in " + name + " or choose a colour format";
  }
  // With no --level, the .png shows level 0.
  settings->pngLevel = request.level.value_or(0);
  if (request.alphaThreshold) {
    if (*request.alphaThreshold < 1 || *request.alphaThreshold > 255)
      return "--alpha-threshold takes an alpha from 1 to 255, not " + std::to_string(*request.alphaThreshold);
    const pixel::FormatDesc* row = settings->format ? pixel::FindAnyFormat(*settings->format) : nullptr;
    // Refused when no format is given, as well as when the format's alpha is not exactly one bit.
    if (row == nullptr || row->alphaBits != 1)
      return "--alpha-threshold cuts alpha to one bit: give a format with one-bit alpha (DXT1, A1R5G5B5)";
    settings->blocks.alphaThreshold = static_cast<std::uint8_t>(*request.alphaThreshold);
  }
  if (request.zstd) {
    // The range comes from the KTX2 writer's limits, and the message states it as 1 to 22.
    if (*request.zstd < imageio::kKtx2ZstdLevelMin || *request.zstd > imageio::kKtx2ZstdLevelMax)
      return "--zstd takes a level from 1 to 22, not " + std::to_string(*request.zstd);
    settings->zstdLevel = static_cast<int>(*request.zstd);
  }
  // The last step; its problem text, or an empty string, is the result of the whole format step.
  return ApplyPngLevel(request.pngZlibLevel, &settings->pngCompression);
}

}  // namespace

std::optional<std::uint32_t> CookFormatFromName(std::string_view name) {
  // Searches every format in the table by name; an unknown name gives no value.
  return pixel::FindFormatByName(name, pixel::AllFormats());
}

std::string ToCookSettings(const CookRequest& request, CookSettings* settings) {
  // The format step comes last because it reads the colour space that DataOptions sets, and it may
  // turn premultiplication on after DataOptions has stored the request's own choice.
  for (const auto step : {&SizeOptions, &MipOptions, &DataOptions, &ExposureOption})
    if (std::string problem = step(request, &settings->pipeline); !problem.empty()) return problem;
  return FormatOptions(request, settings);
}

// The rules are tried in this order, and the first that fails gives the sentence; an empty string
// means every used output can take these options.
std::string CheckOutputKinds(const CookRequest& request, const CookSettings& settings, OutputKindsUsed used) {
  if (request.dds && !used.dds) return "--dds sets the header of a .dds output, not of a .png or .ktx2";
  if (request.level && !used.png)
    return "--level chooses the level of a .png output; a .dds or .ktx2 holds every level";
  if (request.pngZlibLevel && !used.png) return kPngLevelWithoutPng;
  if (request.zstd && !used.ktx2) return "--zstd supercompresses a .ktx2 output; .dds and .png have no Zstandard";
  // This check and the .astc check below look only at an explicitly chosen format; without -f,
  // .astc is refused.
  if (used.dds && settings.format && IsAstcCode(*settings.format)) return "DDS cannot hold ASTC; write .ktx2 or .astc";
  if (used.astc && !(settings.format && IsAstcCode(*settings.format)))
    return "an .astc file holds ASTC blocks only; choose one with -f (ASTC4x4 to ASTC12x12)";
  if (used.ktx2 && settings.format)
    if (const std::string why = imageio::WhyNotKtx2(*settings.format); !why.empty()) return why;
  return {};
}

bool IsFloatPipelineFormat(std::uint32_t format) {
  const pixel::FormatDesc* row = pixel::FindAnyFormat(format);
  // True for unsigned or signed float formats and for RGBA16, whose 16-bit UNORM rows go through
  // the float pipeline; an unknown code gives false.
  return row != nullptr && (row->valueKind == pixel::ValueKind::kUfloat ||
                            row->valueKind == pixel::ValueKind::kSfloat || row->code == pixel::kFormatRgba16);
}

std::uint32_t OutputFormat(const CookSettings& settings, OutputKind kind, bool translucent) {
  // Without a chosen format, an opaque texture written to .dds or .png gets X8R8G8B8; a
  // translucent one, or any .ktx2 output, gets A8R8G8B8.
  const bool opaqueFormat = !translucent && kind != OutputKind::kKtx2;
  return settings.format.value_or(opaqueFormat ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8);
}

}  // namespace tools
