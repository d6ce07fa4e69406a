// The end of every command: what it printed must have reached standard output.
#pragma once

namespace tools {

// Flushes and closes standard output. When that or an earlier write failed (a full disk, a
// closed descriptor), prints "plenvora-tex: cannot write standard output: REASON [I/O]" on stderr
// and turns a status of 0 into 1; any other status is returned as it is.
int FinishStandardOutput(int status);

}  // namespace tools
