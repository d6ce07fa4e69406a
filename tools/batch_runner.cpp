// Running a planned batch: a pool of threads takes the jobs in turn; every file operation of a
// job (reading the input, making the output's folder, writing the output) happens here, so the
// job function only turns bytes into the pieces of its output.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "base/worker_pool.h"
#include "tools/batch_front_end.h"
#include "tools/batch_manifest.h"
#include "tools/input_file.h"
#include "tools/output_write.h"
#include "tools/recorded_hash.h"
#include "tools/sha256.h"
#include "tools/tex_command.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// cp -u's rule: the output exists and is not older than its input.
bool UpToDate(const BatchJob& job) {
  if (job.input == kStandardStream || job.output == kStandardStream) return false;
  struct stat input, output;
  if (stat(job.input.c_str(), &input) != 0 || stat(job.output.c_str(), &output) != 0) return false;
  return output.st_mtim.tv_sec > input.st_mtim.tv_sec ||
         (output.st_mtim.tv_sec == input.st_mtim.tv_sec && output.st_mtim.tv_nsec >= input.st_mtim.tv_nsec);
}

ToolError MakeFolderOf(const std::string& output) {
  const fs::path folder = fs::path(output).parent_path();
  std::error_code error;
  if (folder.empty() || fs::is_directory(folder, error)) return {};
  fs::create_directories(folder, error);
  if (!error) return {};
  ToolError failure = SystemError(error.value());
  failure.sentence = "cannot make the folder " + folder.string() + ": " + failure.sentence;
  return failure;
}

// Everything the workers share. Lines on stderr are written under `lock_`, so an error line never
// lands inside the progress line.
class BatchRun {
 public:
  // `manifest` (the caller's, already open) gets each entry as its input ends; null for none.
  BatchRun(const BatchPlan& plan, const BatchOptions& options, const JobFunction& job, ManifestFile* manifest)
      : plan_(plan),
        job_(job),
        manifest_(manifest),
        update_(options.update),
        showProgress_(!options.quiet && isatty(STDERR_FILENO) == 1),
        failed_(plan.failures.size()) {}

  void Work() {
    // Each thread of the batch counts against the worker limit while it runs jobs, so the cores a
    // job's own work may spread over are the ones the other jobs running at once leave free.
    const base::WorkerSlot slot;
    for (std::size_t index; (index = next_.fetch_add(1)) < plan_.jobs.size();) Report(RunOne(plan_.jobs[index]));
  }

  // The folders the walk could not read: a line each, and a failed entry in the manifest.
  void ReportFailuresOfThePlan() {
    for (const WalkFailure& failure : plan_.failures) {
      std::fprintf(stderr, "%s\n", ErrorLine(failure.folder, failure.error).c_str());
      if (manifest_ == nullptr || manifestFailure_) continue;
      ManifestEntry entry;
      entry.input = failure.folder, entry.status = "failed", entry.error = failure.error;
      manifestFailure_ = manifest_->Add(entry);
    }
  }

  void EndProgress() const {
    if (showProgress_ && !plan_.jobs.empty()) std::fputc('\n', stderr);
  }

  // The first failure to write the manifest, if any.
  const ToolError& ManifestFailure() const { return manifestFailure_; }
  std::size_t Failed() const { return failed_; }
  std::size_t Skipped() const { return skipped_; }

 private:
  ManifestEntry RunOne(const BatchJob& job) const {
    const auto start = std::chrono::steady_clock::now();
    ManifestEntry entry;
    entry.input = job.input;
    entry.output = job.output;
    entry.status = "ok";
    try {
      Convert(job, entry);
    } catch (const std::bad_alloc&) {
      entry.error = SystemError(ENOMEM);
    }
    if (entry.error) entry.status = "failed";
    entry.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return entry;
  }

  void Convert(const BatchJob& job, ManifestEntry& entry) const {
    if (update_ && UpToDate(job)) {
      entry.status = "skipped";
      if (manifest_ != nullptr) Describe(job.output, entry);
      return;
    }
    JobResult result;
    {
      InputBytes input;  // released before the output is written
      if ((entry.error = input.Read(job.input))) return;
      entry.inputBytes = input.Bytes().size();
      result = job_(job, input.Bytes());
    }
    entry.warnings = std::move(result.warnings);
    if ((entry.error = std::move(result.error))) return;
    if (job.output != kStandardStream && (entry.error = MakeFolderOf(job.output))) return;
    Sha256 digest;
    if ((entry.error = WriteOutput(job.output, result.output.pieces, manifest_ != nullptr ? &digest : nullptr))) {
      entry.error.sentence = "cannot write " + job.output + ": " + entry.error.sentence;
      return;
    }
    entry.outputBytes = result.output.Size();
    if (manifest_ == nullptr) return;
    entry.sha256 = digest.Finish();
    if (job.output != kStandardStream) RecordHash(job.output, entry.sha256);
  }

  // The size and hash of an output that was already there: the hash recorded with it when it is
  // unchanged since, else read and worked out (and recorded for the next run).
  void Describe(const std::string& output, ManifestEntry& entry) const {
    if (std::optional<std::string> recorded = RecordedHash(output)) {
      struct stat status;
      if (stat(output.c_str(), &status) == 0) {
        entry.outputBytes = static_cast<std::uint64_t>(status.st_size);
        entry.sha256 = std::move(*recorded);
        return;
      }
    }
    InputBytes existing;
    if (existing.Read(output)) return;
    entry.outputBytes = existing.Bytes().size();
    entry.sha256 = Sha256Hex(existing.Bytes());
    RecordHash(output, entry.sha256);
  }

  void Report(const ManifestEntry& entry) {
    const std::lock_guard guard(lock_);
    ++done_;
    const char* clear = showProgress_ ? "\r\033[K" : "";
    if (entry.error) {
      ++failed_;
      std::fprintf(stderr, "%s%s\n", clear, ErrorLine(entry.input, entry.error).c_str());
    } else {
      // A failed file has its one line; what its output would have lacked no longer matters.
      for (const std::string& warning : entry.warnings)
        std::fprintf(stderr, "%s%s: warning: %s\n", clear, PrintableName(entry.input).c_str(), warning.c_str());
    }
    if (entry.status == "skipped") ++skipped_;
    if (manifest_ != nullptr && !manifestFailure_) manifestFailure_ = manifest_->Add(entry);
    if (!showProgress_) return;
    std::fprintf(stderr, "\r%zu/%zu files, %zu failed", done_, plan_.jobs.size(), failed_);
    if (skipped_ > 0) std::fprintf(stderr, ", %zu up to date", skipped_);
  }

  const BatchPlan& plan_;
  const JobFunction& job_;
  ManifestFile* const manifest_;
  const bool update_;
  const bool showProgress_;
  std::atomic<std::size_t> next_{0};
  std::mutex lock_;
  std::size_t done_ = 0;
  std::size_t failed_;
  std::size_t skipped_ = 0;
  ToolError manifestFailure_;
};

}  // namespace

int RunBatch(const BatchPlan& plan, const BatchOptions& options, std::string_view verb, const JobFunction& job) {
  // The manifest is opened before any work, so a manifest that cannot be written costs nothing.
  ManifestFile manifest;
  if (options.manifest) {
    if (const ToolError error = manifest.Open(std::string(*options.manifest))) {
      std::fprintf(stderr, "%s\n", ErrorLine(*options.manifest, error).c_str());
      return kExitUsage;
    }
  }
  BatchRun run(plan, options, job, options.manifest ? &manifest : nullptr);
  run.ReportFailuresOfThePlan();
  const unsigned threads = options.jobs.value_or(base::WorkerLimit());
  const std::size_t workers = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(plan.jobs.size(), 1));
  {
    std::vector<std::jthread> pool;
    try {
      for (std::size_t i = 1; i < workers; ++i) pool.emplace_back([&run] { run.Work(); });
    } catch (const std::system_error&) {  // fewer threads than asked: the ones running share the work
    }
    run.Work();  // the calling thread is one of the workers
  }
  run.EndProgress();
  int status = run.Failed() == 0 ? kExitOk : kExitFailed;
  if (const ToolError& error = run.ManifestFailure()) {
    std::fprintf(stderr, "%s\n", ErrorLine(*options.manifest, error).c_str());
    status = kExitFailed;
  }
  if (!options.quiet && !plan.toStandardOutput && options.manifest != kStandardStream) {
    const std::size_t ok = plan.jobs.size() - (run.Failed() - plan.failures.size()) - run.Skipped();
    std::printf("%.*s %zu of %zu file(s)", static_cast<int>(verb.size()), verb.data(), ok, plan.jobs.size());
    if (run.Skipped() > 0) std::printf(", %zu up to date", run.Skipped());
    std::printf("\n");
  }
  return status;
}

}  // namespace tools
