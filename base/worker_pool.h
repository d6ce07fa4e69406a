// The library's own worker threads, shared by every parallel loop of the process.
//
// A loop's tasks run on the calling thread and on whichever workers are idle, and the threads
// running library work at any moment never outnumber the limit (one per core unless set): a thread
// inside ParallelFor counts against it, and so does a thread holding a WorkerSlot, which is how a
// program that already runs several jobs side by side (a batch of files on N threads, each holding
// a slot) leaves the pool only the cores its own threads do not use. Workers start on the first
// loop that can use them and live as long as the process.
//
// Results never depend on the limit: each task writes only its own outputs, and every task runs
// exactly once, whichever thread takes it.
#pragma once

#include <cstdint>
#include <functional>

namespace base {

// Most threads running library work at once; 0 means the default: the environment variable
// PLENVORA_THREADS when it holds a count from 1 to 1024, else one per core (hardware_concurrency).
// 1 runs every loop on its calling thread. Applies to tasks that have not started.
void SetWorkerLimit(unsigned threads);
// The limit in force (never 0).
unsigned WorkerLimit();

// Runs task(0) ... task(count - 1), each exactly once, on the calling thread and on idle workers,
// and returns when all have finished. Tasks must not throw. May be called from inside a task.
void ParallelFor(std::uint32_t count, const std::function<void(std::uint32_t)>& task);

// Threads the calling thread may keep busy with threads of its own (code that starts its own rather
// than using ParallelFor): itself and the part of the limit no other counted thread is using, at
// least 1. A snapshot: call it when the work starts.
unsigned ThreadsForCaller();

// Counts the thread that holds it as running library work, for the slot's lifetime (nested
// slots and loops on the same thread count once).
class WorkerSlot {
 public:
  WorkerSlot();
  ~WorkerSlot();
  WorkerSlot(const WorkerSlot&) = delete;
  WorkerSlot& operator=(const WorkerSlot&) = delete;

 private:
  bool counted_;
};

}  // namespace base
