// plenvora-tex convert IN... -o OUT [options]: image files into textures through the texture
// loader, written as DDS or PNG.
#include <algorithm>
#include <cstdio>
#include <string>

#include "pixel/format_names.h"
#include "pixel/format_table.h"
#include "platform/softdevice/soft_config.h"
#include "tools/batch_front_end.h"
#include "tools/command_args.h"
#include "tools/convert_job.h"
#include "tools/convert_warnings.h"
#include "tools/format_list.h"
#include "tools/png_level_option.h"
#include "tools/result_messages.h"
#include "tools/tool_device.h"

namespace tools {

namespace {

// The profile selected when no --device is given.
constexpr std::string_view kDefaultProfile = "modern";

// Each optional stays empty when its option is absent; "-f" and "--format" point at the same
// field, so the later one given wins.
struct ConvertRequest {
  std::optional<std::uint32_t> width, height, levels, level, pngZlibLevel;
  std::optional<std::string_view> format, filter, mipFilter, colorKey, device, pool;
  BatchOptions batch;
};

// Each profile name is padded to 20 columns before its summary.
int PrintProfiles() {
  for (const softdevice::DeviceProfile& profile : softdevice::Profiles())
    std::printf("%-20.*s %.*s\n", static_cast<int>(profile.name.size()), profile.name.data(),
                static_cast<int>(profile.summary.size()), profile.summary.data());
  return kExitOk;
}

// The space-separated names of the listed formats, quoted in full in the unknown-format message.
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
  // Width and height are checked alike through tuples of value, option name and target; zero, or a
  // side above LargestTextureSide, returns the problem before any later option is looked at.
  for (const auto& [value, name, target] :
       {std::tuple{request.width, "--width", &loader.width}, std::tuple{request.height, "--height", &loader.height}}) {
    if (!value) continue;
    // Beyond the largest side any device profile takes, a request is a mistake.
    const std::uint32_t largest = softdevice::LargestTextureSide();
    if (*value == 0 || *value > largest) return std::string(name) + " must be from 1 to " + std::to_string(largest);
    *target = *value;
  }
  // The level count goes to the loader unchecked.
  if (request.levels) loader.levels = *request.levels;
  if (request.format) {
    // Names are looked up only among the legacy formats; on a miss the hint is added only when a
    // nearest name was found.
    const std::optional<std::uint32_t> code = pixel::FindFormatByName(*request.format, pixel::LegacyFormats());
    if (!code) {
      const std::string_view nearest = pixel::NearestFormatName(*request.format, pixel::LegacyFormats());
      const std::string hint = nearest.empty() ? "" : "did you mean " + std::string(nearest) + "? ";
      return "unknown format '" + std::string(*request.format) + "'; " + hint + "the formats are " + FormatNames();
    }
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
  // Without --level the PNG output takes level 0; ApplyPngLevel's problem, or an empty string, is
  // the function's result.
  settings->pngLevel = request.level.value_or(0);
  return ApplyPngLevel(request.pngZlibLevel, &settings->pngCompression);
}

}  // namespace

int RunConvert(const TexCommand& self, std::span<const std::string_view> args) {
  ConvertRequest request;
  OptionTable table{{{"--width", &request.width},
                     {"--height", &request.height},
                     {"--levels", &request.levels},
                     {"--level", &request.level},
                     {"--png-level", &request.pngZlibLevel}},
                    {{"-f", &request.format},
                     {"--format", &request.format},
                     {"--filter", &request.filter},
                     {"--mip-filter", &request.mipFilter},
                     {"--color-key", &request.colorKey},
                     {"--device", &request.device},
                     {"--pool", &request.pool}},
                    {}};
  request.batch.AddTo(table);
  const ParsedArgs parsed = ParseArgs(args, table);
  // Help is checked before the error, but the scan stops at its first error, so a --help after a
  // bad option still ends in a usage error.
  if (parsed.help) return PrintCommandHelp(self, kBatchOptionsHelp);
  if (!parsed.error.empty()) return UsageError(self, parsed.error);
  // Both lists are handled before profile selection and batch planning, so "--device list" needs
  // no inputs; the format list passes a filter that keeps every row.
  if (request.device == "list") return PrintProfiles();
  if (request.format == "list") return PrintFormatList(pixel::LegacyFormats(), [](const pixel::FormatDesc&) { return true; });
  const std::string_view profile = request.device.value_or(kDefaultProfile);
  if (!softdevice::SelectProfile(profile))
    return UsageError(self, "unknown --device '" + std::string(profile) + "'; --device list shows the profiles");
  ConvertSettings settings;
  if (const std::string problem = ToSettings(request, &settings); !problem.empty()) return UsageError(self, problem);
  BatchPlan plan;
  // Planning problems with the usage exit code get the usage line; any other is printed as it is
  // and its own exit code returned.
  if (const std::optional<PlanProblem> problem = PlanBatch(request.batch, parsed.positionals, &plan)) {
    if (problem->exitCode == kExitUsage) return UsageError(self, problem->message);
    std::fprintf(stderr, "%s\n", problem->message.c_str());
    return problem->exitCode;
  }
  // Any .ktx2 or .astc output among the jobs refuses the whole batch before a file is touched.
  if (std::any_of(plan.jobs.begin(), plan.jobs.end(), [](const BatchJob& job) {
        return job.kind == OutputKind::kKtx2 || job.kind == OutputKind::kAstc;
      }))
    return UsageError(self,
                      "convert writes .dds or .png as the loader makes them; plenvora-tex cook writes .ktx2 and .astc");
  const bool anyPng =
      std::any_of(plan.jobs.begin(), plan.jobs.end(), [](const BatchJob& job) { return job.kind == OutputKind::kPng; });
  // --level and --png-level need at least one .png output among the jobs; with no jobs these
  // checks are skipped.
  if (request.level && !anyPng && !plan.jobs.empty())
    return UsageError(self, "--level chooses the level of a .png output; a .dds holds every level");
  if (request.pngZlibLevel && !anyPng && !plan.jobs.empty()) return UsageError(self, kPngLevelWithoutPng);

  // The color-key warning is printed once and does not stop the run.
  if (const std::optional<std::string> warning = ColorKeyWarning(settings.loader.colorKey))
    std::fprintf(stderr, "plenvora-tex convert: warning: %s\n", warning->c_str());
  // One window is created for the whole batch, and its handle goes to every ConvertImage call on
  // the pool's threads.
  ToolWindow window;
  if (const HRESULT hr = window.Create(); FAILED(hr)) {
    std::fprintf(stderr, "%s\n", ErrorLine("plenvora-tex convert", ResultError(hr)).c_str());
    return kExitFailed;
  }
  // The lambda takes window and settings by reference; both outlive RunBatch, whose exit status is
  // returned, and "converted" is the verb of its summary line.
  return RunBatch(plan, request.batch, "converted", [&](const BatchJob& job, std::span<const std::uint8_t> input) {
    return ConvertImage(window.Handle(), settings, job, input);
  });
}

}  // namespace tools
