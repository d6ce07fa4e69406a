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
    std::printf("{%s,\"width\":%u,\"height\":%u,\"depth\":%u,\"mipLevels\":%u,\"format\":%s,\"faces\":%u}\n",
                JsonNameField("file", path).c_str(), info.width, info.height, info.depth, info.mipLevels,
                JsonString(FormatLabel(info.format)).c_str(), source.image.faces);
  }
  return status;
}

}  // namespace tools
