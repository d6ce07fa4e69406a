// The batch front end of the commands that turn input files into output files (convert, cook).
// A command adds the shared options to its own, plans the batch from its positional arguments,
// and runs one job function per input:
//
//   BatchOptions batch;            batch.AddTo(table);          ... ParseArgs(args, table) ...
//   BatchPlan plan;                if (auto problem = PlanBatch(batch, positionals, &plan)) ...
//   return RunBatch(plan, batch, "converted", job);
//
// The front end owns every file operation: it expands the inputs (names, "@FILE" lists, "-" for
// standard input, folders walked with -r), names the outputs (one file, standard output, or a
// folder mirroring the walked tree, its folders made as needed), takes this shard's share,
// skips outputs that are up to date (-u), reads each input whole, writes each output atomically,
// prints one line per failure and a progress line on a terminal, writes the manifest and returns
// the exit code. A job is a pure function from input bytes to the output's pieces: ranges of
// memory the job's result keeps alive (a texture's own levels), so no job copies its output
// into one more buffer before it is written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/batch_inputs.h"
#include "tools/command_args.h"
#include "tools/output_kind.h"
#include "tools/output_write.h"
#include "tools/result_messages.h"

namespace tools {

struct BatchOptions {
  std::optional<std::string_view> output;    // -o OUT: a file, a folder or "-"
  std::optional<std::string_view> to;        // --to dds|png|ktx2: the kind of folder and "-" outputs
  std::optional<std::string_view> shard;     // --shard I/N
  std::optional<std::string_view> manifest;  // --manifest FILE.jsonl
  std::optional<std::uint32_t> jobs;         // -j N: files at once
  bool recursive = false;                    // -r
  bool update = false;                       // -u
  bool quiet = false;                        // -q

  // Adds the rows of the options above to a command's table; this object receives the values.
  void AddTo(OptionTable& table);
};

// The help lines of the options above, for a command's help text.
extern const std::string_view kBatchOptionsHelp;

struct BatchJob {
  std::string input;   // a file, or "-" for standard input
  std::string output;  // a file, or "-" for standard output
  OutputKind kind;
};

struct JobResult {
  OutputPieces output;                // the output file, on success
  ToolError error;                    // a failure: nothing is written
  std::vector<std::string> warnings;  // printed as "INPUT: warning: sentence"; the exit status is unchanged
};

// Runs on the pool's threads, several at once; `input` (the input file's bytes) stays the front
// end's.
using JobFunction = std::function<JobResult(const BatchJob& job, std::span<const std::uint8_t> input)>;

struct BatchPlan {
  std::vector<BatchJob> jobs;         // this shard's share, in input order
  std::size_t allJobs = 0;            // before the share was taken
  std::vector<WalkFailure> failures;  // folders a walk could not read
  bool toStandardOutput = false;
};

struct PlanProblem {
  std::string message;
  int exitCode;  // kExitUsage, or kExitFailed for an input list that cannot be read
};

// Plans the jobs of `inputs` (a command's positional arguments). The outputs are checked before
// anything runs: two inputs that would share an output, and an output that is one of the inputs,
// are usage problems. Inputs are sorted by name, so every shard of --shard I/N sees the same list.
std::optional<PlanProblem> PlanBatch(const BatchOptions& options, std::span<const std::string_view> inputs,
                                     BatchPlan* plan);

// Runs the plan and returns the exit status: kExitOk when every job succeeded or was up to
// date, kExitFailed when any failed. Unless -q (or the output is standard output), prints
// "VERB N of M file(s)" on stdout at the end.
int RunBatch(const BatchPlan& plan, const BatchOptions& options, std::string_view verb, const JobFunction& job);

}  // namespace tools
