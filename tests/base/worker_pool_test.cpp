// The shared worker pool: every task exactly once, never more threads at work than the limit
// (slots held elsewhere count), loops inside tasks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/worker_pool.h"

namespace {

// Restores the default limit after each test.
class WorkerPoolTest : public ::testing::Test {
 protected:
  // A limit of 0 brings back the default that the last test checks.
  void TearDown() override { base::SetWorkerLimit(0); }
};

// Counts how many tasks run at once; each task stays a moment so that idle workers could join.
struct Concurrency {
  std::atomic<int> now{0};
  std::atomic<int> most{0};
  // Tracks the highest number of tasks running at once across all callers.
  void Run() {
    const int mine = ++now;
    // On failure compare_exchange_weak reloads seen. The loop ends when this call stores mine or
    // when another thread has stored a value at least as large.
    for (int seen = most.load(); mine > seen && !most.compare_exchange_weak(seen, mine);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --now;
  }
};

struct CountCase {
  unsigned limit;
  std::uint32_t tasks;
};

class EveryTaskOnce : public WorkerPoolTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(EveryTaskOnce, AndNoMoreThreadsAtOnceThanTheLimit) {
  const CountCase& c = GetParam();
  base::SetWorkerLimit(c.limit);
  // The vector is sized at construction because its atomics cannot be moved or copied.
  std::vector<std::atomic<int>> runs(c.tasks);
  Concurrency concurrency;
  base::ParallelFor(c.tasks, [&](std::uint32_t i) {
    ++runs[i];
    // Only small task counts sleep, so the 10000-task case checks each task runs once without a 2
    // ms wait per task.
    if (c.tasks <= 64) concurrency.Run();
  });
  for (std::uint32_t i = 0; i < c.tasks; ++i) ASSERT_EQ(runs[i].load(), 1) << "task " << i;
  // The limit bounds how many tasks run at once, with the calling thread included.
  EXPECT_LE(concurrency.most.load(), static_cast<int>(c.limit));
}

INSTANTIATE_TEST_SUITE_P(Limits, EveryTaskOnce,
                         ::testing::Values(CountCase{1, 0}, CountCase{1, 5}, CountCase{2, 1}, CountCase{2, 7},
                                           CountCase{3, 40}, CountCase{4, 10000}));

// The holder signals holding only after its WorkerSlot exists, so the slot is already counted when
// ParallelFor starts.
TEST_F(WorkerPoolTest, ASlotHeldElsewhereLeavesItsCoreAlone) {
  base::SetWorkerLimit(2);
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false, release = false;
  std::thread holder([&] {
    // The slot is released when the lambda returns, after release is set.
    base::WorkerSlot slot;  // a job of its own, like one file of a batch
    std::unique_lock lock(mutex);
    holding = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock lock(mutex);
    // Waiting on a predicate copes with spurious wakeups and with a notify sent before this wait
    // began.
    changed.wait(lock, [&] { return holding; });
  }
  Concurrency concurrency;
  base::ParallelFor(12, [&](std::uint32_t) { concurrency.Run(); });
  EXPECT_EQ(concurrency.most.load(), 1) << "the slot and the caller already fill the limit of 2";
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  holder.join();
}

// Threads holding a slot each until the object goes.
class SlotHolders {
 public:
  // The constructor returns only when all count threads hold their slots, so they are counted
  // before the caller queries the pool.
  explicit SlotHolders(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        base::WorkerSlot slot;
        std::unique_lock lock(mutex_);
        ++holding_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return release_; });
      });
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return holding_ == count; });
  }
  // Setting release under the lock and then joining makes every slot go before the destructor
  // returns.
  ~SlotHolders() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned holding_ = 0;
  bool release_ = false;
  std::vector<std::thread> threads_;
};

TEST_F(WorkerPoolTest, ACallersThreadsAreTheLimitLessTheOtherCountedThreads) {
  struct Case {
    unsigned limit, otherSlots;
    bool callerHoldsASlot;
    unsigned expected;
  };
  // For example, a limit of 4 with 2 other slots leaves 2. The caller's own slot does not lower
  // its share, as 4,0,true gives 4. However many other slots there are, the result never drops
  // below 1.
  const Case cases[] = {
      {4, 0, false, 4}, {4, 0, true, 4}, {4, 2, true, 2},  {4, 2, false, 2},
      {2, 1, true, 1},  {2, 3, true, 1}, {2, 3, false, 1}, {1, 0, false, 1},
  };
  for (const Case& c : cases) {
    base::SetWorkerLimit(c.limit);
    SlotHolders others(c.otherSlots);
    // mine is destroyed before others at the end of each iteration, so no slot carries over into
    // the next case.
    std::optional<base::WorkerSlot> mine;
    if (c.callerHoldsASlot) mine.emplace();
    EXPECT_EQ(base::ThreadsForCaller(), c.expected)
        << "limit " << c.limit << ", " << c.otherSlots << " other slot(s), caller counted " << c.callerHoldsASlot;
  }
}

TEST_F(WorkerPoolTest, LoopsInsideTasksFinish) {
  base::SetWorkerLimit(3);
  std::vector<std::atomic<int>> runs(8 * 16);
  // Each inner loop runs inside a task of the outer loop. All 128 counters must reach exactly 1,
  // so nested calls must finish and not stall.
  base::ParallelFor(
      8, [&](std::uint32_t outer) { base::ParallelFor(16, [&](std::uint32_t inner) { ++runs[outer * 16 + inner]; }); });
  for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << i;
}

TEST_F(WorkerPoolTest, TheDefaultLimitIsOnePerCoreUnlessTheEnvironmentSetsIt) {
  base::SetWorkerLimit(0);
  const char* set = std::getenv("PLENVORA_THREADS");
  // hardware_concurrency may return 0, so the default is never below 1. A positive environment
  // setting takes precedence over it.
  const unsigned expected = set != nullptr && std::atoi(set) > 0 ? unsigned(std::atoi(set))
                                                                 : std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(base::WorkerLimit(), expected);
  // An explicit limit overrides both the environment and the core count.
  base::SetWorkerLimit(5);
  EXPECT_EQ(base::WorkerLimit(), 5u);
}

}  // namespace
