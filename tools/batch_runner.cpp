#include "tools/batch_runner.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tools {

namespace {

// Everything the workers share. Lines on stderr are written under `lock`, so an error line never
// lands inside the progress line.
class BatchState {
 public:
  BatchState(std::span<const BatchJob> jobs, bool showProgress, const JobFunction& run)
      : jobs_(jobs), showProgress_(showProgress), run_(run) {}

  void Work() {
    for (std::size_t index; (index = next_.fetch_add(1)) < jobs_.size();) Finish(jobs_[index], RunOne(jobs_[index]));
  }

  std::size_t Failed() const { return failed_; }

  void EndProgress() const {
    if (showProgress_ && !jobs_.empty()) std::fputc('\n', stderr);
  }

 private:
  std::string RunOne(const BatchJob& job) const {
    try {
      return run_(job);
    } catch (const std::exception&) {  // bad_alloc from a string or vector of the job
      return "Not enough memory is available to complete this operation. [out of memory]";
    }
  }

  void Finish(const BatchJob& job, const std::string& error) {
    const std::lock_guard guard(lock_);
    ++done_;
    if (!error.empty()) {
      ++failed_;
      std::fprintf(stderr, "%s%s: %s\n", showProgress_ ? "\r\033[K" : "", job.input.c_str(), error.c_str());
    }
    if (showProgress_) std::fprintf(stderr, "\r%zu/%zu files, %zu failed", done_, jobs_.size(), failed_);
  }

  std::span<const BatchJob> jobs_;
  bool showProgress_;
  const JobFunction& run_;
  std::atomic<std::size_t> next_{0};
  std::mutex lock_;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
};

}  // namespace

std::size_t RunBatch(std::span<const BatchJob> jobs, unsigned threads, bool quiet, const JobFunction& run) {
  BatchState state(jobs, !quiet && isatty(STDERR_FILENO) == 1, run);
  const std::size_t workers = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(jobs.size(), 1));
  {
    std::vector<std::jthread> pool;
    try {
      for (std::size_t i = 1; i < workers; ++i) pool.emplace_back([&state] { state.Work(); });
    } catch (const std::system_error&) {  // fewer threads than asked: the ones running share the work
    }
    state.Work();  // the calling thread is one of the workers
  }
  state.EndProgress();
  return state.Failed();
}

}  // namespace tools
