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
#include "imageio/texture_shape.h"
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

// The prefix of each usage line, and the name given to PrintFailure for assembly problems that
// belong to no single file.
constexpr std::string_view kCommandName = "plenvora-tex cook";

// MakeTable stores pointers into both halves, so the request must outlive the table and the
// ParseArgs call that fills it.
struct CookCommandRequest {
  CookRequest cook;
  BatchOptions batch;
};

// Each option is bound to a request field by address, so parsing writes straight into request; -f
// and --format are two spellings bound to the same field.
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
       {"--height-to-normal", &r.heightToNormal},
       {"--exposure", &r.exposure}},
      {{"--no-mips", &r.noMips},
       {"--linear", &r.linear},
       {"--premultiply", &r.premultiply},
       {"--normal-map", &r.normalMap},
       {"--flip-y", &r.flipY},
       {"--no-alpha", &r.noAlpha},
       {"--cube", &r.cube},
       {"--array", &r.array}}};
  // The batch options join the same table, so one ParseArgs pass fills both halves; RunAssembly
  // later reads them (output, recursive, update, shard, manifest, quiet).
  request.batch.AddTo(table);
  return table;
}

// A usage problem is one line, "plenvora-tex cook: problem", so a script can show it as it is.
int RefuseUsage(std::string_view problem) {
  // The string_views are printed with a precision rather than %s because a string_view need not
  // end in a null.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(kCommandName.size()), kCommandName.data(),
               static_cast<int>(problem.size()), problem.data());
  // kExitUsage, apart from PrintFailure's kExitFailed, lets a caller tell a wrong command line
  // from a file that failed.
  return kExitUsage;
}

int PrintFailure(std::string_view name, const ToolError& error) {
  std::fprintf(stderr, "%s\n", ErrorLine(name, error).c_str());
  return kExitFailed;
}

// Indexed by face position 0 to 5; CountProblem requires exactly cook::kCubeFaces images before
// any face is named.
constexpr const char* kCubeFaceNames[] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

// One file made of several images: --cube's six faces, or --array's layers.
struct Assembly {
  std::string_view option;   // "--cube"
  std::string_view shape;    // "cube map"
  std::string_view element;  // "face", "layer"
  std::string_view images;   // "six images", "its images"
  bool square;               // the images are square
  // Turns an image's position into its label: a face name for a cube, the decimal index for an
  // array.
  std::string (*name)(std::size_t index);
  // Takes the images by value so RunAssembly can move them in; it may throw cook::CookError, which
  // RunAssembly catches.
  cook::Rgba8Texture (*assemble)(std::vector<cook::Rgba8Image> images);
};

// CountProblem tells this assembly from the array one by its address, so these two objects are the
// only Assembly values the code compares against.
const Assembly kCubeAssembly = {"--cube", "cube map", "face", "six images", true,
                                [](std::size_t f) { return std::string(kCubeFaceNames[f]); }, &cook::AssembleCube};
const Assembly kArrayAssembly = {"--array", "texture array", "layer", "its images", false,
                                 [](std::size_t l) { return std::to_string(l); }, &cook::AssembleArray};

// The usage problem of the image count, or "".
std::string CountProblem(const Assembly& assembly, std::size_t count) {
  // Identity by address picks the cube rule; any other Assembly gets the array rule.
  if (&assembly == &kCubeAssembly)
    return count == cook::kCubeFaces ? "" : "--cube takes six images, +X -X +Y -Y +Z -Z, not " + std::to_string(count);
  if (count == 0) return "--array takes the layers' images, at least one";
  // An array takes from one to imageio::kMaxArrayLayers images; zero and the overflow case each
  // have their own message.
  if (count > imageio::kMaxArrayLayers)
    return "--array takes at most " + std::to_string(imageio::kMaxArrayLayers) + " images, not " + std::to_string(count);
  return {};
}

// The first image that does not fit: not square (a cube's face), or not the size of the first,
// named with its file.
std::string ElementProblem(const Assembly& assembly, const std::vector<cook::Rgba8Image>& images,
                           std::span<const std::string_view> files) {
  // Labels image i with its element, its name and its file, e.g. "face -X (…)" for index 1 of a
  // cube.
  const auto element = [&](std::size_t i) {
    return std::string(assembly.element) + " " + assembly.name(i) + " (" + PrintableName(files[i]) + ")";
  };
  const auto size = [&](std::size_t i) { return std::to_string(images[i].width) + " x " + std::to_string(images[i].height); };
  const std::string option(assembly.option);
  // Only the first image is tested for squareness; the loop below makes every other image match
  // its size, so all end up square.
  if (assembly.square && images[0].width != images[0].height)
    return option + ": " + element(0) + " is " + size(0) + "; faces are square";
  // Example: layers 64 x 64, 64 x 64 and 32 x 32 stop at i = 2 with "--array: layer 2 (…) is 32 x
  // 32, layer 0 (…) 64 x 64; the layers are one size".
  for (std::size_t i = 1; i < images.size(); ++i)
    if (images[i].width != images[0].width || images[i].height != images[0].height)
      return option + ": " + element(i) + " is " + size(i) + ", " + element(0) + " " + size(0) + "; the " +
             (assembly.square ? "six faces" : "layers") + " are one size";
  return {};
}

// --cube or --array: the images assembled into one cube map or texture array, one output file.
int RunAssembly(const Assembly& assembly, const CookCommandRequest& request, const CookSettings& settings,
                std::span<const std::string_view> files) {
  const BatchOptions& batch = request.batch;
  const std::string option(assembly.option), shape(assembly.shape), element(assembly.element);
  // Every command-line check comes before any input is read, so a usage error costs no file
  // reading.
  if (const std::string problem = CountProblem(assembly, files.size()); !problem.empty()) return RefuseUsage(problem);
  if (batch.recursive || batch.update || batch.shard || batch.manifest)
    return RefuseUsage(option + " makes one file from " + std::string(assembly.images) +
                       "; -r, -u, --shard and --manifest are for batches");
  if (!batch.output) return RefuseUsage(option + " needs -o OUT.dds or OUT.ktx2");
  const std::string output(*batch.output);
  // On standard output the kind comes from --to, DDS when absent; otherwise from the extension,
  // which gives nullopt when unknown.
  const std::optional<OutputKind> kind =
      output == kStandardStream ? ParseOutputKind(batch.to.value_or("dds")) : OutputKindOf(output);
  // A nullopt kind also fails this test, so an unknown extension is refused here as well.
  if (kind != OutputKind::kDds && kind != OutputKind::kKtx2)
    return RefuseUsage(option + " writes a " + shape + ", which only a .dds or .ktx2 holds");
  // Only the chosen kind's flag is set, in the DDS, PNG, KTX2, ASTC order RunCook also uses.
  const OutputKindsUsed used{kind == OutputKind::kDds, false, kind == OutputKind::kKtx2, false};
  if (const std::string problem = CheckOutputKinds(request.cook, settings, used); !problem.empty())
    return RefuseUsage(problem);
  std::vector<cook::Rgba8Image> images;
  for (const std::string_view name : files) {
    InputBytes bytes;
    cook::Rgba8Texture source;
    ToolError error = bytes.Read(std::string(name));
    if (!error) error = ReadCookInput(bytes.Bytes(), &source);
    // A decoded input that is already a cube map or volume cannot become one face or layer.
    if (!error && source.shape != cook::TextureShape::kPlain)
      error = {(assembly.square ? "a cube face" : "an array layer") + std::string(" must be one image, not a cube map or volume"),
               base::FailureKind::Unsupported};
    if (error) return PrintFailure(name, error);
    // Only the first face's top image of each input is kept; it is moved out because source ends
    // with this iteration.
    images.push_back(std::move(source.faces[0][0]));
  }
  // Mismatched sizes are bad data rather than a usage error, so they exit with kExitFailed under
  // the command's name.
  if (const std::string problem = ElementProblem(assembly, images, files); !problem.empty())
    return PrintFailure(kCommandName, {problem, base::FailureKind::BadData});
  cook::Rgba8Texture texture;
  try {
    // The vector is moved in; after this call images must not be used again.
    texture = assembly.assemble(std::move(images));
  } catch (const cook::CookError& error) {
    return PrintFailure(kCommandName, {error.what(), error.Kind()});
  }
  const JobResult result = CookTextureFile(settings, *kind, std::move(texture));
  if (result.error) return PrintFailure(output, result.error);
  if (const ToolError error = WriteOutput(output, result.output.pieces)) return PrintFailure(output, error);
  // The summary is skipped on standard output so it cannot mix into the written file's bytes.
  if (!batch.quiet && output != kStandardStream)
    std::printf("cooked 1 %s from %zu file(s)\n", shape.c_str(), files.size());
  return kExitOk;
}

}  // namespace

int RunCook(const TexCommand& self, std::span<const std::string_view> args) {
  CookCommandRequest request;
  const OptionTable table = MakeTable(request);
  const ParsedArgs parsed = ParseArgs(args, table);
  if (parsed.help) return PrintCommandHelp(self, kBatchOptionsHelp);
  if (!parsed.error.empty()) return RefuseUsage(parsed.error);
  // "-f list" prints the format table, marking a row usable when cook::WhyNotEncodable gives no
  // reason, and exits before any settings are checked.
  if (request.cook.format == "list")
    return PrintFormatList(pixel::AllFormats(), [](const pixel::FormatDesc& row) {
      return cook::WhyNotEncodable(row.code).empty();
    });
  CookSettings settings;
  if (const std::string problem = ToCookSettings(request.cook, &settings); !problem.empty())
    return RefuseUsage(problem);
  KeepHeapForCookStages();
  // The conflict is refused before either assembly begins.
  if (request.cook.cube && request.cook.array) return RefuseUsage("--cube and --array exclude each other");
  if (request.cook.cube) return RunAssembly(kCubeAssembly, request, settings, parsed.positionals);
  if (request.cook.array) return RunAssembly(kArrayAssembly, request, settings, parsed.positionals);
  BatchPlan plan;
  // A usage problem gets the command prefix; any other is printed as it stands and its own exit
  // code returned.
  if (const std::optional<PlanProblem> problem = PlanBatch(request.batch, parsed.positionals, &plan)) {
    if (problem->exitCode == kExitUsage) return RefuseUsage(problem->message);
    std::fprintf(stderr, "%s\n", problem->message.c_str());
    return problem->exitCode;
  }
  // True when at least one planned job writes that kind.
  const auto anyOf = [&](OutputKind kind) {
    return std::any_of(plan.jobs.begin(), plan.jobs.end(), [&](const BatchJob& job) { return job.kind == kind; });
  };
  // With an empty plan the kind check is skipped and RunBatch still runs.
  if (!plan.jobs.empty())
    if (const std::string problem = CheckOutputKinds(
            request.cook, settings,
            {anyOf(OutputKind::kDds), anyOf(OutputKind::kPng), anyOf(OutputKind::kKtx2), anyOf(OutputKind::kAstc)});
        !problem.empty())
      return RefuseUsage(problem);
  // Each job's bytes go to CookImage with the one shared settings object; RunBatch does the
  // reading and writing around it.
  return RunBatch(plan, request.batch, "cooked", [&](const BatchJob& job, std::span<const std::uint8_t> input) {
    return CookImage(settings, job, input);
  });
}

}  // namespace tools
