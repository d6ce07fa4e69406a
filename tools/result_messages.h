// One sentence for each result code the tool can meet, for its "FILE: message" error lines, and
// the reason and kind of failure that follow it: "FILE: message (reason) [kind]".
#pragma once

#include <string>
#include <string_view>

#include "api/win32.h"
#include "base/failure.h"

namespace tools {

std::string ResultMessage(HRESULT result);

// " (reason) [kind]", each part left out when empty; the kind is one of "bad data",
// "unsupported", "over a limit", "out of memory" and "I/O", so a job runner can tell a file
// worth retrying (memory, I/O) from one that will fail again.
std::string ReasonSuffix(std::string_view reason, base::FailureKind kind);

// ResultMessage followed by the calling thread's LastFailure(); for the result of a call that
// records its reasons (the reader chain, the file source, the loader).
std::string FailureMessage(HRESULT result);

}  // namespace tools
