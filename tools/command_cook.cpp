// plenvora-tex cook IN... -o OUT [options]: image files into textures through the texture
// pipeline (cook/): mip chains at any size, filtering in linear light, alpha-weighted and
// coverage-keeping mips, normal maps, cube maps and volumes, the BCn encoder; written as DDS, KTX2
// (raw or Zstandard) or PNG.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cook/cook_error.h"
#include "cook/level_encode.h"
#include "cook/texture.h"
#include "pixel/format_names.h"
#include "tools/batch_front_end.h"
#include "tools/command_args.h"
#include "tools/cook_heap.h"
#include "tools/cook_input.h"
#include "tools/cook_job.h"
#include "tools/cook_settings.h"
#include "tools/format_list.h"
#include "tools/input_file.h"
#include "tools/output_write.h"
#include "tools/result_messages.h"

namespace tools {

namespace {

constexpr std::string_view kCommandName = "plenvora-tex cook";

struct CookCommandRequest {
  CookRequest cook;
  BatchOptions batch;
};

OptionTable MakeTable(CookCommandRequest& request) {
  CookRequest& r = request.cook;
  OptionTable table{
      {{"--levels", &r.levels}, {"--max-size", &r.maxSize}, {"--level", &r.level}, {"--png-level", &r.pngZlibLevel},
       {"--zstd", &r.zstd}, {"--alpha-threshold", &r.alphaThreshold}},
      {{"-f", &r.format},
       {"--format", &r.format},
       {"--quality", &r.quality},
       {"--weights", &r.weights},
       {"--resize", &r.resize},
       {"--pow2", &r.pow2},
       {"--resize-filter", &r.resizeFilter},
       {"--mip-filter", &r.mipFilter},
       {"--address", &r.address},
       {"--coverage", &r.coverage},
       {"--swizzle", &r.swizzle},
       {"--dds", &r.dds},
       {"--height-to-normal", &r.heightToNormal}},
      {{"--no-mips", &r.noMips},
       {"--linear", &r.linear},
       {"--premultiply", &r.premultiply},
       {"--normal-map", &r.normalMap},
       {"--flip-y", &r.flipY},
       {"--no-alpha", &r.noAlpha},
       {"--cube", &r.cube}}};
  request.batch.AddTo(table);
  return table;
}

// A usage problem is one line, "plenvora-tex cook: problem", so a script can show it as it is.
int RefuseUsage(std::string_view problem) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(kCommandName.size()), kCommandName.data(),
               static_cast<int>(problem.size()), problem.data());
  return kExitUsage;
}

int PrintFailure(std::string_view name, const ToolError& error) {
  std::fprintf(stderr, "%s\n", ErrorLine(name, error).c_str());
  return kExitFailed;
}

constexpr const char* kCubeFaceNames[] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

// The first face of a cube that does not fit: not square, or not the size of +X, named with its file.
std::string CubeFaceProblem(const std::vector<cook::Rgba8Image>& images, std::span<const std::string_view> files) {
  const auto face = [&](std::size_t f) { return std::string(kCubeFaceNames[f]) + " (" + PrintableName(files[f]) + ")"; };
  const auto size = [&](std::size_t f) {
    return std::to_string(images[f].width) + " x " + std::to_string(images[f].height);
  };
  if (images[0].width != images[0].height) return "--cube: face " + face(0) + " is " + size(0) + "; faces are square";
  for (std::size_t f = 1; f < images.size(); ++f)
    if (images[f].width != images[0].width || images[f].height != images[0].height)
      return "--cube: face " + face(f) + " is " + size(f) + ", face " + face(0) + " " + size(0) +
             "; the six faces are one size";
  return {};
}

// --cube: six image files in face order (+X, -X, +Y, -Y, +Z, -Z) assembled into one cube map, one
// output file.
int RunCubeAssembly(const CookCommandRequest& request, const CookSettings& settings,
                    std::span<const std::string_view> faces) {
  const BatchOptions& batch = request.batch;
  if (faces.size() != cook::kCubeFaces)
    return RefuseUsage("--cube takes six images, +X -X +Y -Y +Z -Z, not " + std::to_string(faces.size()));
  if (batch.recursive || batch.update || batch.shard || batch.manifest)
    return RefuseUsage("--cube makes one file from six images; -r, -u, --shard and --manifest are for batches");
  if (!batch.output) return RefuseUsage("--cube needs -o OUT.dds or OUT.ktx2");
  const std::string output(*batch.output);
  const std::optional<OutputKind> kind =
      output == kStandardStream ? ParseOutputKind(batch.to.value_or("dds")) : OutputKindOf(output);
  if (kind != OutputKind::kDds && kind != OutputKind::kKtx2)
    return RefuseUsage("--cube writes a cube map, which only a .dds or .ktx2 holds");
  const OutputKindsUsed used{kind == OutputKind::kDds, false, kind == OutputKind::kKtx2, false};
  if (const std::string problem = CheckOutputKinds(request.cook, settings, used); !problem.empty())
    return RefuseUsage(problem);
  std::vector<cook::Rgba8Image> images;
  for (const std::string_view name : faces) {
    InputBytes bytes;
    cook::Rgba8Texture face;
    ToolError error = bytes.Read(std::string(name));
    if (!error) error = ReadCookInput(bytes.Bytes(), &face);
    if (!error && face.shape != cook::TextureShape::kPlain)
      error = {"a cube face must be one image, not a cube map or volume", base::FailureKind::Unsupported};
    if (error) return PrintFailure(name, error);
    images.push_back(std::move(face.faces[0][0]));
  }
  if (const std::string problem = CubeFaceProblem(images, faces); !problem.empty())
    return PrintFailure(kCommandName, {problem, base::FailureKind::BadData});
  cook::Rgba8Texture cube;
  try {
    cube = cook::AssembleCube(std::move(images));
  } catch (const cook::CookError& error) {
    return PrintFailure(kCommandName, {error.what(), error.Kind()});
  }
  const JobResult result = CookTextureFile(settings, *kind, std::move(cube));
  if (result.error) return PrintFailure(output, result.error);
  if (const ToolError error = WriteOutput(output, result.output.pieces)) return PrintFailure(output, error);
  if (!batch.quiet && output != kStandardStream) std::printf("cooked 1 cube map from 6 file(s)\n");
  return kExitOk;
}

}  // namespace

int RunCook(const TexCommand& self, std::span<const std::string_view> args) {
  CookCommandRequest request;
  const OptionTable table = MakeTable(request);
  const ParsedArgs parsed = ParseArgs(args, table);
  if (parsed.help) return PrintCommandHelp(self, kBatchOptionsHelp);
  if (!parsed.error.empty()) return RefuseUsage(parsed.error);
  if (request.cook.format == "list")
    return PrintFormatList(pixel::AllFormats(), [](const pixel::FormatDesc& row) {
      return cook::WhyNotEncodable(row.code).empty();
    });
  CookSettings settings;
  if (const std::string problem = ToCookSettings(request.cook, &settings); !problem.empty())
    return RefuseUsage(problem);
  KeepHeapForCookStages();
  if (request.cook.cube) return RunCubeAssembly(request, settings, parsed.positionals);
  BatchPlan plan;
  if (const std::optional<PlanProblem> problem = PlanBatch(request.batch, parsed.positionals, &plan)) {
    if (problem->exitCode == kExitUsage) return RefuseUsage(problem->message);
    std::fprintf(stderr, "%s\n", problem->message.c_str());
    return problem->exitCode;
  }
  const auto anyOf = [&](OutputKind kind) {
    return std::any_of(plan.jobs.begin(), plan.jobs.end(), [&](const BatchJob& job) { return job.kind == kind; });
  };
  if (!plan.jobs.empty())
    if (const std::string problem = CheckOutputKinds(
            request.cook, settings,
            {anyOf(OutputKind::kDds), anyOf(OutputKind::kPng), anyOf(OutputKind::kKtx2), anyOf(OutputKind::kAstc)});
        !problem.empty())
      return RefuseUsage(problem);
  return RunBatch(plan, request.batch, "cooked", [&](const BatchJob& job, std::span<const std::uint8_t> input) {
    return CookImage(settings, job, input);
  });
}

}  // namespace tools
