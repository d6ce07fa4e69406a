// What the tool does when it is told to stop (SIGINT, SIGTERM, SIGHUP): remove the temporaries of
// the outputs being written, leave every finished output as it is, and end with 128 + the
// signal's number (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP), as a shell reports it. A
// file-size limit (SIGXFSZ) is ignored, so the write past it fails and is reported as such.
#pragma once

namespace tools {

// Blocks the three signals in the calling thread (and so in every thread it starts afterwards)
// and starts a thread that waits for them. Call first thing in main, before any other thread.
void StopCleanlyOnSignals();

}  // namespace tools
