/*
 * Joins the compile-time version and revision texts into one line and prints it, turning any
 * output failure into the failure exit code.
 */
#include "tools/version.h"

#include <cstdio>
#include <string_view>

#include "tools/build_version.h"
#include "tools/tex_command.h"

namespace tools {

std::string VersionLine() {
  std::string line = "plenvora-tex " PLENVORA_VERSION_TEXT;
  constexpr std::string_view kRevision = PLENVORA_REVISION_TEXT;
  // With an empty revision, only the name and version remain.
  if (!kRevision.empty()) line += " (" + std::string(kRevision) + ")";
  return line;
}

int PrintVersion() {
  const std::string line = VersionLine() + "\n";
  // Flushing is checked too, because a buffered write may only fail when it reaches stdout.
  const bool written = std::fputs(line.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? kExitOk : kExitFailed;
}

}  // namespace tools
