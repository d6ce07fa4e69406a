// Writing an output whole: a file that appears complete or not at all, or standard output ("-").
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/result_messages.h"

namespace tools {

// Writes the bytes (the caller's) to the named file through imageio::WriteFileAtomically, or to
// standard output for "-". Failures are I/O (or out of memory) in the system's words.
ToolError WriteOutput(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace tools
