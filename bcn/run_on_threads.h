// Running one job on several threads, the calling thread among them.
#pragma once

#include <system_error>
#include <thread>
#include <vector>

namespace bcn {

// Calls work() on `threads` threads (the calling one included) and returns when every call has
// returned. work() takes its share from state it shares with the others (a row counter), so a
// thread the system cannot start leaves its rows to the ones running. `work` stays the caller's.
template <typename Work>
void RunOnThreads(unsigned threads, Work& work) {
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      workers.emplace_back([&work] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& w : workers) w.join();
}

}  // namespace bcn
