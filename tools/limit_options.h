// The resource limits on the command line, for every command: --limit-width N, --limit-height N,
// --limit-pixels N and --limit-memory SIZE (bytes, or with a K, M or G suffix in units of 1024),
// as "--limit-X VALUE" or "--limit-X=VALUE" anywhere before "--". Each replaces one field of the
// library's limits (imageio/image_limits.h); the others keep their defaults.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The options' lines for the tool's help.
extern const std::string_view kLimitOptionsHelp;

// Takes the limit options out of args and applies them. Returns the first problem as one
// sentence for a usage error, or an empty string.
std::string ApplyLimitOptions(std::vector<std::string_view>& args);

}  // namespace tools
