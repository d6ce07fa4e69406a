// Planning a batch: the shared options, the inputs expanded, the outputs named and checked, and
// this shard's share.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

#include "imageio/output_file.h"
#include "tools/batch_front_end.h"
#include "tools/batch_inputs.h"
#include "tools/input_file.h"
#include "tools/tex_command.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// The defaults, index 0 of 1, select every job when no --shard is given.
struct Shard {
  std::uint32_t index = 0;
  std::uint32_t count = 1;
};

// The whole text must be digits that fit in 32 bits: "", "3x", "+1" and values past 4294967295 all
// give nullopt.
std::optional<std::uint32_t> ParseNumber(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "2/4" gives index 2 of 4. Because the index must be below the count, "4/4" is refused, and so is
// any count of 0.
std::optional<Shard> ParseShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint32_t> index = ParseNumber(text.substr(0, slash)),
                                     count = ParseNumber(text.substr(slash + 1));
  if (!index || !count || *index >= *count) return std::nullopt;
  return Shard{*index, *count};
}

PlanProblem Usage(std::string message) { return {std::move(message), kExitUsage}; }

// The output of each input under the folder: its walked path, or its file name, with the kind's
// extension.
std::string FolderOutput(const fs::path& folder, const BatchInput& input, OutputKind kind) {
  // A walked input keeps its path below the walked folder, so out with env/grass.png becomes
  // out/env/grass with the kind's extension. Any other input keeps only its file name, so a/x.png
  // and b/x.png collide, and CheckOutputs reports that.
  fs::path name = input.relative.empty() ? fs::path(input.path).filename() : fs::path(input.relative);
  return (folder / name.replace_extension(ExtensionOf(kind))).string();
}

// The paths are compared lexically normalized, so out/./a.dds and out/a.dds clash. The map points
// at inputs inside jobs only for the message. Standard output is never a clash.
std::optional<PlanProblem> CheckOutputs(const std::vector<BatchJob>& jobs, bool walked) {
  std::map<fs::path, const std::string*> taken;
  for (const BatchJob& job : jobs) {
    if (job.output == kStandardStream) continue;
    // The hint about -r is added only when the batch was not walked.
    if (const auto [clash, fresh] = taken.emplace(fs::path(job.output).lexically_normal(), &job.input); !fresh)
      return Usage("'" + *clash->second + "' and '" + job.input + "' would both be written to " + job.output +
                   (walked ? "" : "; -r with their folder keeps their folders apart"));
    if (job.input != kStandardStream && SameFile(job.input, job.output))
      return Usage("the output " + job.output + " is the input itself; choose another OUT");
  }
  return std::nullopt;
}

// The manifest must not be written over an input or an output (a device or a FIFO is written
// through, so sharing one harms nothing).
std::optional<PlanProblem> CheckManifest(const std::vector<BatchJob>& jobs, const std::string& manifest) {
  // A target that is written through is appended to, so it may share a name with an input or an
  // output.
  if (manifest == kStandardStream || imageio::IsWrittenThrough(manifest)) return std::nullopt;
  for (const BatchJob& job : jobs) {
    if (job.input != kStandardStream && SameFile(job.input, manifest))
      return Usage("the manifest " + manifest + " is the input " + job.input + "; choose another name");
    if (job.output != kStandardStream && SameFile(job.output, manifest))
      return Usage("the manifest " + manifest + " is the output of " + job.input + "; choose another name");
  }
  return std::nullopt;
}

}  // namespace

const std::string_view kBatchOptionsHelp =
    "  -o OUT                   a file (.dds or .png), a folder (made as needed; with several\n"
    "                           inputs, -r or @FILE, or when OUT ends in /), or - for standard\n"
    "                           output\n"
    "  --to dds|png             the kind of output for a folder or - (default dds)\n"
    "  -r                       walk folder inputs for images (.bmp .dib .dds .jpg .jpeg .png .ppm\n"
    "                           .tga, hidden names skipped) and mirror their tree under OUT\n"
    "  @FILE                    input names one per line (@- reads them from standard input)\n"
    "  -                        as the only input: read the image from standard input\n"
    "  -u                       skip inputs whose output exists and is not older (like cp -u)\n"
    "  --shard I/N              take the inputs I, I+N, I+2N, ... (from 0) of the sorted input list,\n"
    "                           so N runs share a tree without talking to each other\n"
    "  --manifest FILE.jsonl    one JSON line per input as it ends (- for standard output):\n"
    "                           input, output, status, seconds, sizes, SHA-256 of the output,\n"
    "                           and the error and its kind; opened before any work\n"
    "  -j N                     files at once (default: PLENVORA_THREADS, else all cores)\n"
    "  -q                       print nothing but errors and warnings\n"
    "Outputs appear only when complete (written under a hidden temporary name, then renamed);\n"
    "a replaced output keeps its mode, a new one gets 0666 less the umask. A progress line goes\n"
    "to stderr when it is a terminal.\n"
    "Each failed input gets one line on stderr, \"INPUT: what went wrong [kind]\", the kind being\n"
    "bad data, unsupported, over a limit (the input will fail again), out of memory or I/O\n"
    "(a retry may pass).\n"
    "Exit status: 0 when every input was done or up to date, 1 when any failed, 2 for usage\n"
    "errors, 130, 143 or 129 when stopped by SIGINT, SIGTERM or SIGHUP (the outputs being\n"
    "written are removed, finished ones are complete).\n";

// The table keeps pointers to this object's fields, so the object must outlive the parsing of the
// arguments.
void BatchOptions::AddTo(OptionTable& table) {
  table.texts.insert(table.texts.end(),
                     {{"-o", &output}, {"--to", &to}, {"--shard", &shard}, {"--manifest", &manifest}});
  table.integers.push_back({"-j", &jobs});
  table.flags.insert(table.flags.end(), {{"-r", &recursive}, {"-u", &update}, {"-q", &quiet}});
}

std::optional<PlanProblem> PlanBatch(const BatchOptions& options, std::span<const std::string_view> inputs,
                                     BatchPlan* plan) {
  if (inputs.empty()) return Usage("no input file given");
  if (!options.output) return Usage("no -o OUT given");
  // An optional compares equal to 0 only when it holds a value, so a missing -j passes this test
  // and only an explicit -j 0 is refused.
  if (options.jobs == 0u) return Usage("-j must be at least 1");
  const std::optional<Shard> shard = options.shard ? ParseShard(*options.shard) : Shard{};
  if (!shard) return Usage("--shard takes I/N with 0 <= I < N, not '" + std::string(*options.shard) + "'");
  std::optional<OutputKind> to;
  if (options.to && !(to = ParseOutputKind(*options.to)))
    return Usage("--to takes dds, png, ktx2 or astc, not '" + std::string(*options.to) + "'");
  // Without --to, folder and standard outputs are DDS.
  const OutputKind folderKind = to.value_or(OutputKind::kDds);

  const std::string out(*options.output);
  plan->toStandardOutput = out == kStandardStream;
  if (plan->toStandardOutput && options.manifest == kStandardStream)
    return Usage("-o - and --manifest - cannot share standard output; give the manifest a file name");
  std::error_code ignored;
  // This is checked before the inputs are expanded, so it sees the output as the user left it.
  const bool existingFolder = fs::is_directory(out, ignored);
  // The output folder is passed so a walk skips it; standard output has no folder to skip.
  InputExpansion expansion = ExpandInputs(inputs, options.recursive, plan->toStandardOutput ? "" : out);
  if (!expansion.problem.empty())
    return PlanProblem{expansion.problem, expansion.problemIsUsage ? kExitUsage : kExitFailed};
  plan->failures = std::move(expansion.failures);
  // For example, -o out with one plain file gives a file output unless out ends in / or is already
  // a folder. Two inputs, -r or an @FILE list always need a folder.
  const bool folder = !plan->toStandardOutput && (out.ends_with('/') || existingFolder || options.recursive ||
                                                  expansion.fromListOrWalk || expansion.inputs.size() > 1);
  const bool standardInput = !expansion.inputs.empty() && expansion.inputs[0].path == kStandardStream;

  std::vector<BatchJob>& jobs = plan->jobs;
  if (plan->toStandardOutput) {
    if (expansion.inputs.size() != 1) return Usage("-o - (standard output) takes exactly one input");
    // Refuses to write image bytes to a terminal.
    if (isatty(STDOUT_FILENO) == 1) return Usage("standard output is a terminal; redirect it or give -o FILE");
    jobs.push_back({expansion.inputs[0].path, out, folderKind});
  } else if (folder) {
    // A name with a known output extension that is not an existing folder is taken as a file and
    // refused here.
    if (!existingFolder && OutputKindOf(out))
      return Usage("OUT " + out + " names a file, but the inputs need a folder");
    if (standardInput) return Usage("- (standard input) needs -o FILE or -o -");
    for (const BatchInput& input : expansion.inputs)
      jobs.push_back({input.path, FolderOutput(out, input, folderKind), folderKind});
  } else {
    std::optional<OutputKind> kind = OutputKindOf(out);
    // A written-through target without an extension gets the --to kind, or DDS.
    if (!kind && imageio::IsWrittenThrough(out)) kind = folderKind;  // /dev/null, a FIFO: --to, or DDS
    if (!kind) return Usage("OUT must end in .dds, .png or .ktx2, be a folder (ending in /) or be -");
    if (to && *to != *kind) return Usage("--to " + std::string(*options.to) + " does not match OUT " + out);
    jobs.push_back({expansion.inputs[0].path, out, *kind});
  }

  // The sort is by input name and stable, so every shard builds the same list. The checks run on
  // the full list before the share is taken, so each shard refuses the same clashes.
  std::stable_sort(jobs.begin(), jobs.end(), [](const BatchJob& a, const BatchJob& b) { return a.input < b.input; });
  if (std::optional<PlanProblem> problem = CheckOutputs(jobs, options.recursive)) return problem;
  if (options.manifest)
    if (std::optional<PlanProblem> problem = CheckManifest(jobs, std::string(*options.manifest))) return problem;
  plan->allJobs = jobs.size();
  std::vector<BatchJob> share;
  // For 10 jobs and --shard 1/3 this takes jobs 1, 4 and 7, while allJobs stays 10.
  for (std::size_t i = shard->index; i < jobs.size(); i += shard->count) share.push_back(std::move(jobs[i]));
  jobs = std::move(share);
  return std::nullopt;
}

}  // namespace tools
