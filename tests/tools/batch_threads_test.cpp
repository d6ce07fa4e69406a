// The threads of a batch count against the worker limit while they run jobs: a job running alone
// may use the whole limit, jobs running at once share it (cook sizes its own threads by this).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "tests/support/temp_files.h"
#include "tools/batch_front_end.h"

namespace {

struct BatchRun {
  std::uint32_t jobs;        // -j
  unsigned expectedThreads;  // what each job may use
};

// Jobs that wait for each other, before they look and again before they end, so that they are
// known to run at once while they look.
class Meeting {
 public:
  explicit Meeting(unsigned expected) : expected_(expected) {}
  bool Arrive() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    arrivedChanged_.notify_all();
    return arrivedChanged_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_ >= expected_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrivedChanged_;
  unsigned expected_, arrived_ = 0;
};

TEST(BatchThreads, JobsRunningAtOnceShareTheWorkerLimit) {
  const TempFolder folder;
  tools::BatchPlan plan;
  for (int i = 0; i < 2; ++i) {
    const std::string input = (folder / ("in" + std::to_string(i))).string();
    WriteFileBytes(input, Bytes{1, 2, 3});
    plan.jobs.push_back({input, (folder / ("out" + std::to_string(i))).string(), tools::OutputKind::kDds});
  }
  plan.allJobs = plan.jobs.size();
  for (const BatchRun& run : {BatchRun{1, 2}, BatchRun{2, 1}}) {
    base::SetWorkerLimit(2);
    Meeting meeting(run.jobs), parting(run.jobs);
    std::mutex mutex;
    std::vector<unsigned> seen;
    bool met = true;
    tools::BatchOptions options;
    options.jobs = run.jobs;
    options.quiet = true;
    const int status =
        tools::RunBatch(plan, options, "tested", [&](const tools::BatchJob&, std::span<const std::uint8_t>) {
          bool together = meeting.Arrive();
          const unsigned threads = base::ThreadsForCaller();
          together = parting.Arrive() && together;
          std::lock_guard lock(mutex);
          met = met && together;
          seen.push_back(threads);
          return tools::JobResult{};
        });
    base::SetWorkerLimit(0);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(met) << "the jobs of -j " << run.jobs << " did not run at once";
    EXPECT_EQ(seen, std::vector<unsigned>(2, run.expectedThreads)) << "-j " << run.jobs;
  }
}

}  // namespace
