// plenvora-tex info FILE...: one JSON line per readable file, one error line per other file.
#include <cstdio>
#include <string>

#include "pixel/format_table.h"
#include "tools/command_args.h"
#include "tools/image_source.h"
#include "tools/json_text.h"
#include "tools/result_messages.h"

namespace tools {

namespace {

std::string FormatLabel(std::int32_t format) {
  if (const pixel::FormatDesc* row = pixel::FindAnyFormat(static_cast<std::uint32_t>(format)))
    return std::string(row->name);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(format));
  return hex;
}

constexpr const char* kSchemeNames[] = {"none", "basislz", "zstd", "zlib"};

// What a KTX2 file says beyond the image: its VkFormat, supercompression, colour space and alpha.
std::string Ktx2Fields(const imageio::AnyImage& image) {
  if (!image.ktx2) return {};
  const imageio::Ktx2Summary& ktx2 = *image.ktx2;
  // The reader takes schemes 0 and 2 only, so the name is always there.
  return ",\"vkFormat\":" + std::to_string(ktx2.vkFormat) + ",\"supercompression\":\"" +
         kSchemeNames[static_cast<unsigned>(ktx2.scheme)] + "\",\"colorSpace\":\"" + (ktx2.srgb ? "srgb" : "linear") +
         "\",\"premultiplied\":" + (ktx2.premultiplied ? "true" : "false");
}

}  // namespace

int RunInfo(const TexCommand& self, std::span<const std::string_view> args) {
  const ParsedArgs parsed = ParseArgs(args, OptionTable{});
  if (parsed.help) return PrintCommandHelp(self);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (parsed.positionals.empty()) return UsageError(self, "no FILE given");
  int status = kExitOk;
  for (const std::string_view name : parsed.positionals) {
    const std::string path(name);
    ImageSource source;
    if (const ToolError error = source.Open(path)) {
      std::fprintf(stderr, "%s\n", ErrorLine(path, error).c_str());
      status = kExitFailed;
      continue;
    }
    const imageio::ImageInfo& info = source.image.info;
    std::printf("{%s,\"width\":%u,\"height\":%u,\"depth\":%u,\"mipLevels\":%u,\"format\":%s,\"faces\":%u%s}\n",
                JsonNameField("file", path).c_str(), info.width, info.height, info.depth, info.mipLevels,
                JsonString(FormatLabel(info.format)).c_str(), source.image.faces, Ktx2Fields(source.image).c_str());
  }
  return status;
}

}  // namespace tools
