#include "tools/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "imageio/output_file.h"

namespace tools {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A thread waits for the signals instead of a handler interrupting whatever runs: it may lock and
// unlink like any thread, and a write in progress on another thread is simply left unfinished.
void WaitForStop(sigset_t signals) {
  int signal = 0;
  while (sigwait(&signals, &signal) != 0) {
  }
  imageio::RemovePendingTemporaries();
  const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%splenvora-tex: stopped by %s; unfinished outputs removed\n",
                                   isatty(STDERR_FILENO) == 1 ? "\n" : "", name);  // a new line after the progress
  if (length > 0 && write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0) {
    // nothing more can be said
  }
  _exit(128 + signal);
}

}  // namespace

void StopCleanlyOnSignals() {
  // Past a file-size limit a write then fails with EFBIG, which is reported and cleaned up like any
  // failed write, instead of the process being killed with its temporaries left behind.
  signal(SIGXFSZ, SIG_IGN);
  // A reader of standard error or output that has gone (`2>&1 | head -1`) fails those writes with
  // EPIPE instead of killing the batch: the work goes on, and a failed standard output is reported.
  signal(SIGPIPE, SIG_IGN);
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kStopSignals) sigaddset(&signals, signal);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(WaitForStop, signals).detach();
}

}  // namespace tools
