// plenvora-tex convert IN... -o OUT [options]: image files into textures through the texture
// loader, written as DDS or PNG.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "pixel/format_table.h"
#include "platform/softdevice/soft_config.h"
#include "tools/batch_runner.h"
#include "tools/command_args.h"
#include "tools/convert_job.h"
#include "tools/result_messages.h"
#include "tools/tool_device.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDefaultProfile = "modern";

struct ConvertRequest {
  std::optional<std::uint32_t> width, height, levels, level, pngZlibLevel, jobs;
  std::optional<std::string_view> format, filter, mipFilter, colorKey, device, pool, output;
  bool quiet = false;
};

int PrintProfiles() {
  for (const softdevice::DeviceProfile& profile : softdevice::Profiles())
    std::printf("%-20.*s %.*s\n", static_cast<int>(profile.name.size()), profile.name.data(),
                static_cast<int>(profile.summary.size()), profile.summary.data());
  return kExitOk;
}

std::string FormatNames() {
  std::string names;
  for (const pixel::FormatDesc* row = pixel::ListedFormatsBegin(); row != pixel::ListedFormatsEnd(); ++row) {
    if (!names.empty()) names += ' ';
    names += pixel::FormatName(row->code);
  }
  return names;
}

// The loader's arguments from the options; an empty string or the usage problem.
std::string ToSettings(const ConvertRequest& request, ConvertSettings* settings) {
  LoaderArguments& loader = settings->loader;
  for (const auto& [value, name, target] :
       {std::tuple{request.width, "--width", &loader.width}, std::tuple{request.height, "--height", &loader.height}}) {
    if (!value) continue;
    // Beyond the largest side any device profile takes, a request is a mistake.
    const std::uint32_t largest = softdevice::LargestTextureSide();
    if (*value == 0 || *value > largest) return std::string(name) + " must be from 1 to " + std::to_string(largest);
    *target = *value;
  }
  if (request.levels) loader.levels = *request.levels;
  if (request.format) {
    const std::optional<std::uint32_t> code = pixel::FormatFromName(*request.format);
    if (!code) return "unknown format '" + std::string(*request.format) + "'; the formats are " + FormatNames();
    loader.format = static_cast<D3DFORMAT>(*code);
  }
  for (const auto& [text, name, target] : {std::tuple{request.filter, "--filter", &loader.filter},
                                           std::tuple{request.mipFilter, "--mip-filter", &loader.mipFilter}}) {
    if (!text) continue;
    const std::optional<pixel::FilterMode> mode = ParseFilterMode(*text);
    if (!mode)
      return "unknown " + std::string(name) + " '" + std::string(*text) +
             "'; give none|point|linear|tent|box, each optionally followed by +dither, +clamp-u, +clamp-v, "
             "+clamp-w, or default";
    *target = *mode;
  }
  if (request.colorKey) {
    const std::optional<D3DCOLOR> key = ParseColorKey(*request.colorKey);
    if (!key) return "--color-key takes 0xAARRGGBB, not '" + std::string(*request.colorKey) + "'";
    loader.colorKey = *key;
  }
  if (request.pool) {
    const std::optional<D3DPOOL> pool = ParsePool(*request.pool);
    if (!pool) return "unknown --pool '" + std::string(*request.pool) + "'; give default, managed or systemmem";
    loader.pool = *pool;
  }
  settings->pngLevel = request.level.value_or(0);
  if (request.pngZlibLevel > std::uint32_t{imageio::kPngLevelMax})
    return "--png-level must be from 0 to " + std::to_string(imageio::kPngLevelMax);
  if (request.pngZlibLevel) settings->pngCompression.zlibLevel = static_cast<int>(*request.pngZlibLevel);
  return {};
}

// Output names follow the inputs' file names in the folder (never a path of the input's, so
// nothing lands outside the folder); two inputs that would share a name are a usage problem.
std::string PlanFolder(std::span<const std::string_view> inputs, const fs::path& folder, std::vector<BatchJob>* jobs) {
  std::map<std::string, std::string_view> taken;
  for (const std::string_view input : inputs) {
    const std::string output = (folder / fs::path(input).filename().replace_extension(".dds")).string();
    if (const auto [clash, fresh] = taken.emplace(output, input); !fresh)
      return std::string(clash->second).insert(0, 1, '\'') + "' and '" + std::string(input) +
             "' would both be written to " + output;
    jobs->push_back({std::string(input), output});
  }
  return {};
}

}  // namespace

int RunConvert(const TexCommand& self, std::span<const std::string_view> args) {
  ConvertRequest request;
  const IntegerOption integers[] = {
      {"--width", &request.width}, {"--height", &request.height},          {"--levels", &request.levels},
      {"--level", &request.level}, {"--png-level", &request.pngZlibLevel},  // zlib level of a .png output
      {"-j", &request.jobs}};
  const TextOption texts[] = {{"-f", &request.format},
                              {"--format", &request.format},
                              {"--filter", &request.filter},
                              {"--mip-filter", &request.mipFilter},
                              {"--color-key", &request.colorKey},
                              {"--device", &request.device},
                              {"--pool", &request.pool},
                              {"-o", &request.output}};
  const FlagOption flags[] = {{"-q", &request.quiet}};
  const ParsedArgs parsed = ParseArgs(args, integers, texts, flags);
  if (parsed.help) return PrintCommandHelp(self);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  if (request.device == "list") return PrintProfiles();
  const std::string_view profile = request.device.value_or(kDefaultProfile);
  if (!softdevice::SelectProfile(profile))
    return UsageError(self, "unknown --device '" + std::string(profile) + "'; --device list shows the profiles");
  if (parsed.positionals.empty()) return UsageError(self, "no input file given");
  if (!request.output) return UsageError(self, "no -o OUT given");
  if (request.jobs == 0u) return UsageError(self, "-j must be at least 1");
  ConvertSettings settings;
  if (const std::string problem = ToSettings(request, &settings); !problem.empty()) return UsageError(self, problem);

  const fs::path out(*request.output);
  std::error_code ignored;
  std::vector<BatchJob> jobs;
  if (fs::is_directory(out, ignored)) {
    if (const std::string problem = PlanFolder(parsed.positionals, out, &jobs); !problem.empty())
      return UsageError(self, problem);
  } else if (parsed.positionals.size() > 1) {
    if (fs::exists(out, ignored)) return UsageError(self, "with several inputs OUT must be a folder");
    std::fprintf(stderr, "plenvora-tex convert: the output folder %s does not exist\n", out.c_str());
    return kExitFailed;
  } else if (const std::optional<OutputKind> kind = OutputKindOf(*request.output)) {
    settings.kind = *kind;
    jobs.push_back({std::string(parsed.positionals[0]), out.string()});
  } else {
    return UsageError(self, "OUT must end in .dds or .png, or be a folder");
  }
  if (settings.kind == OutputKind::Dds && request.level)
    return UsageError(self, "--level chooses the level of a .png output; a .dds holds every level");
  if (settings.kind == OutputKind::Dds && request.pngZlibLevel)
    return UsageError(self, "--png-level sets the compression of a .png output");

  ToolWindow window;
  if (const HRESULT hr = window.Create(); FAILED(hr)) {
    std::fprintf(stderr, "plenvora-tex convert: %s\n", ResultMessage(hr).c_str());
    return kExitFailed;
  }
  const unsigned threads = request.jobs.value_or(std::max(1u, std::thread::hardware_concurrency()));
  const std::size_t failed = RunBatch(jobs, threads, request.quiet, [&](const BatchJob& job) {
    return ConvertFile(window.Handle(), settings, job.input, job.output);
  });
  if (!request.quiet) std::printf("converted %zu of %zu file(s)\n", jobs.size() - failed, jobs.size());
  return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace tools
