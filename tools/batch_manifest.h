// The manifest of a batch: one JSON object per input, one line each, in the plan's order.
//
//   {"input":"art/a.png","output":"out/a.dds","status":"ok","seconds":0.0123,"inputBytes":5310,
//    "outputBytes":43832,"sha256":"9f86d0..."}
//
// status is "ok", "skipped" (up to date, -u) or "failed"; a failed line has no output size and
// hash but "error" (the sentence of its error line) and "kind" (bad data, unsupported, over a
// limit, out of memory, I/O); "warnings" lists the warnings when there were any. inputBytes is
// left out when the input could not be read; seconds is the time the input took.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/result_messages.h"

namespace tools {

struct ManifestEntry {
  std::string input, output;
  std::string status;
  double seconds = 0;
  std::optional<std::uint64_t> inputBytes, outputBytes;
  std::string sha256;  // of the output; empty when there is none
  ToolError error;
  std::vector<std::string> warnings;
};

// The entry's JSON line, without the newline.
std::string ManifestLine(const ManifestEntry& entry);

}  // namespace tools
