// The tool's version line: "plenvora-tex X.Y.Z", followed by " (REVISION)" when the build came
// from a git checkout.
#pragma once

#include <string>

namespace tools {

std::string VersionLine();

// Prints the version line on stdout; returns the exit code (0, or 1 when stdout fails).
int PrintVersion();

}  // namespace tools
