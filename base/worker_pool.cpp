#include "base/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

namespace {

std::atomic<unsigned> g_limitSetting{0};

// True while this thread is counted as running library work (a worker on a task, a thread in a
// loop or holding a slot).
thread_local bool t_counted = false;

struct Loop {
  const std::function<void(std::uint32_t)>* task;
  std::uint32_t count;
  std::uint32_t next = 0;      // first task no worker has taken
  std::uint32_t finished = 0;  // tasks done
};

class Pool {
 public:
  // Counts the calling thread in, unless it already is; returns whether this call counted it.
  bool CountIn() {
    if (t_counted) return false;
    std::lock_guard lock(mutex_);
    ++running_;
    t_counted = true;
    return true;
  }

  unsigned ThreadsForCaller() {
    std::lock_guard lock(mutex_);
    const unsigned limit = WorkerLimit();
    const unsigned others = running_ - (t_counted ? 1 : 0);
    return limit > others ? limit - others : 1;
  }

  void CountOut() {
    {
      std::lock_guard lock(mutex_);
      --running_;
      t_counted = false;
    }
    wake_.notify_all();  // a core came free
  }

  void Run(std::uint32_t count, const std::function<void(std::uint32_t)>& task) {
    const unsigned limit = WorkerLimit();
    if (count <= 1 || limit <= 1) {
      for (std::uint32_t i = 0; i < count; ++i) task(i);
      return;
    }
    const bool countedHere = CountIn();
    Loop loop{&task, count};
    std::unique_lock lock(mutex_);
    StartWorkers(limit - 1);
    pending_.push_back(&loop);
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    // The caller takes tasks of its own loop until none is left, then waits for the workers'.
    while (loop.next < loop.count) {
      const std::uint32_t i = Take(loop);
      lock.unlock();
      task(i);
      lock.lock();
      ++loop.finished;
    }
    finished_.wait(lock, [&] { return loop.finished == loop.count; });
    lock.unlock();
    if (countedHere) CountOut();
  }

 private:
  // Takes the loop's next task, and drops the loop from the queue once every task is taken.
  std::uint32_t Take(Loop& loop) {
    const std::uint32_t i = loop.next++;
    if (loop.next == loop.count) pending_.erase(std::find(pending_.begin(), pending_.end(), &loop));
    return i;
  }

  void StartWorkers(unsigned wanted) {
    while (workers_ < wanted) {
      std::thread(&Pool::Work, this).detach();  // the pool lives as long as the process
      ++workers_;
    }
  }

  void Work() {
    t_counted = true;  // a worker only ever runs counted tasks
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return !pending_.empty() && running_ < WorkerLimit(); });
      Loop& loop = *pending_.front();
      const std::uint32_t i = Take(loop);
      ++running_;
      lock.unlock();
      (*loop.task)(i);
      lock.lock();
      --running_;
      if (++loop.finished == loop.count) finished_.notify_all();
      wake_.notify_one();  // this core is free for the next task
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;      // workers: a task was queued or a core came free
  std::condition_variable finished_;  // callers: a loop's last task finished
  std::deque<Loop*> pending_;         // loops with tasks no worker has taken, oldest first
  unsigned running_ = 0;              // threads counted as running library work
  unsigned workers_ = 0;
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed: detached workers may still wait on it at exit
  return *pool;
}

}  // namespace

void SetWorkerLimit(unsigned threads) { g_limitSetting.store(threads, std::memory_order_relaxed); }

unsigned WorkerLimit() {
  const unsigned setting = g_limitSetting.load(std::memory_order_relaxed);
  if (setting != 0) return setting;
  static const unsigned byDefault = [] {
    const char* text = std::getenv("PLENVORA_THREADS");
    const unsigned long asked = text != nullptr ? std::strtoul(text, nullptr, 10) : 0;
    if (asked > 0 && asked <= 1024) return static_cast<unsigned>(asked);
    return std::max(1u, std::thread::hardware_concurrency());
  }();
  return byDefault;
}

void ParallelFor(std::uint32_t count, const std::function<void(std::uint32_t)>& task) { ThePool().Run(count, task); }

unsigned ThreadsForCaller() { return ThePool().ThreadsForCaller(); }

WorkerSlot::WorkerSlot() : counted_(ThePool().CountIn()) {}

WorkerSlot::~WorkerSlot() {
  if (counted_) ThePool().CountOut();
}

}  // namespace base
