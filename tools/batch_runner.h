// Runs independent file jobs on a pool of threads, with one error line per failed job and a
// progress line on stderr when stderr is a terminal.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace tools {

struct BatchJob {
  std::string input;
  std::string output;
};

// Returns an empty string on success, else the sentence for the job's error line. Called on the
// pool's threads, several at once.
using JobFunction = std::function<std::string(const BatchJob&)>;

// Runs every job on `threads` threads (at least 1) and prints "INPUT: sentence" on stderr for
// each failure; `quiet` drops the progress line. Returns the number of failed jobs.
std::size_t RunBatch(std::span<const BatchJob> jobs, unsigned threads, bool quiet, const JobFunction& run);

}  // namespace tools
