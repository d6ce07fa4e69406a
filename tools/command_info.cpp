// plenvora-tex info FILE...: one line per readable file, a JSON object (the default, for scripts)
// or a sentence (--format text, for people); one error line per other file.
#include <cstdio>
#include <string>

#include "pixel/format_table.h"
#include "tools/command_args.h"
#include "tools/image_source.h"
#include "tools/json_text.h"
#include "tools/result_messages.h"

namespace tools {

namespace {

// A known code prints the table's name, any other as eight hex digits; e.g. 0x1234 gives
// "0x00001234", and the unsigned cast prints -1 as "0xFFFFFFFF". Sixteen bytes hold "0x", eight
// digits and the null.
std::string FormatLabel(std::int32_t format) {
  if (const pixel::FormatDesc* row = pixel::FindAnyFormat(static_cast<std::uint32_t>(format)))
    return std::string(row->name);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(format));
  return hex;
}

// Indexed by the numeric value of the supercompression scheme, 0 to 3.
constexpr const char* kSchemeNames[] = {"none", "basislz", "zstd", "zlib"};

// What a KTX2 file says beyond the image: its VkFormat, supercompression, colour space and alpha.
std::string Ktx2Json(const imageio::AnyImage& image) {
  // Files other than KTX2 add no fields, so their object ends after "faces".
  if (!image.ktx2) return {};
  const imageio::Ktx2Summary& ktx2 = *image.ktx2;
  // The reader takes schemes 0 and 2 only, so the name is always there.
  return ",\"vkFormat\":" + std::to_string(ktx2.vkFormat) + ",\"supercompression\":\"" +
         kSchemeNames[static_cast<unsigned>(ktx2.scheme)] + "\",\"colorSpace\":\"" + (ktx2.srgb ? "srgb" : "linear") +
         "\",\"premultiplied\":" + (ktx2.premultiplied ? "true" : "false");
}

std::string JsonLine(const std::string& path, const imageio::AnyImage& image) {
  const imageio::ImageInfo& info = image.info;
  // Fields come in a fixed order; the file name and format label go through the JSON helpers, the
  // rest are plain numbers.
  return "{" + JsonNameField("file", path) + ",\"width\":" + std::to_string(info.width) +
         ",\"height\":" + std::to_string(info.height) + ",\"depth\":" + std::to_string(info.depth) +
         ",\"mipLevels\":" + std::to_string(info.mipLevels) + ",\"format\":" + JsonString(FormatLabel(info.format)) +
         ",\"faces\":" + std::to_string(image.faces) + Ktx2Json(image) + "}";
}

// "FILE: 256 x 256, 9 levels, cube map, BC7; KTX2 vkFormat 146, zstd, sRGB"
std::string TextLine(const std::string& path, const imageio::AnyImage& image) {
  const imageio::ImageInfo& info = image.info;
  std::string line = PrintableName(path) + ": " + std::to_string(info.width) + " x " + std::to_string(info.height);
  // Depth shows only above 1, so a 2D image stays "W x H".
  if (info.depth > 1) line += " x " + std::to_string(info.depth) + " (volume)";
  line += ", " + std::to_string(info.mipLevels) + (info.mipLevels == 1 ? " level" : " levels");
  // Exactly six faces reads as a cube map.
  if (image.faces == 6) line += ", cube map";
  line += ", " + FormatLabel(info.format);
  if (const auto& ktx2 = image.ktx2) {
    line += "; KTX2 vkFormat " + std::to_string(ktx2->vkFormat);
    // Scheme "none" is left out of the sentence, though the JSON always names the scheme.
    if (ktx2->scheme != imageio::Ktx2Supercompression::kNone)
      line += std::string(", ") + kSchemeNames[static_cast<unsigned>(ktx2->scheme)];
    line += ktx2->srgb ? ", sRGB" : ", linear";
    if (ktx2->premultiplied) line += ", premultiplied alpha";
  }
  return line;
}

}  // namespace

int RunInfo(const TexCommand& self, std::span<const std::string_view> args) {
  std::optional<std::string_view> format;
  const TextOption texts[] = {{"--format", &format}};
  const ParsedArgs parsed = ParseArgs(args, {}, texts);
  if (parsed.help) return PrintCommandHelp(self);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  // Without --format the output is JSON.
  if (format && *format != "json" && *format != "text")
    return UsageError(self, "--format takes json|text, not '" + std::string(*format) + "'");
  if (parsed.positionals.empty()) return UsageError(self, "no FILE given");
  // Both formatters share one signature, so one function pointer serves the loop.
  const auto line = format == "text" ? &TextLine : &JsonLine;
  int status = kExitOk;
  for (const std::string_view name : parsed.positionals) {
    const std::string path(name);
    ImageSource source;
    // A file that fails prints its error and sets the exit to kExitFailed, but the loop goes on to
    // the remaining files.
    if (const ToolError error = source.Open(path)) {
      std::fprintf(stderr, "%s\n", ErrorLine(path, error).c_str());
      status = kExitFailed;
      continue;
    }
    std::printf("%s\n", line(path, source.image).c_str());
  }
  return status;
}

}  // namespace tools
