#include "tools/standard_output.h"

#include <cerrno>
#include <cstdio>

#include "tools/result_messages.h"
#include "tools/tex_command.h"

namespace tools {

int FinishStandardOutput(int status) {
  errno = 0;
  const bool failedBefore = std::ferror(stdout) != 0;
  const bool failedNow = std::fclose(stdout) != 0;
  if (!failedBefore && !failedNow) return status;
  // A write that failed before the close may have left errno to later calls: say EIO then.
  const int error = failedNow && errno != 0 ? errno : EIO;
  std::fprintf(
      stderr, "%s\n",
      ErrorLine("plenvora-tex", {"cannot write standard output: " + SystemError(error).sentence, base::FailureKind::Io})
          .c_str());
  return status == kExitOk ? kExitFailed : status;
}

}  // namespace tools
