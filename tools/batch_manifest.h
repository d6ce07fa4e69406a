// The manifest of a batch: one JSON object per input, one line each, written and flushed as each
// input ends (so a stopped or killed batch leaves the record of what it finished).
//
//   {"input":"art/a.png","output":"out/a.dds","status":"ok","seconds":0.0123,"inputBytes":5310,
//    "outputBytes":43832,"sha256":"9f86d0..."}
//
// status is "ok", "skipped" (up to date, -u) or "failed"; a failed line has no output size and
// hash but "error" (the sentence of its error line) and "kind" (bad data, unsupported, over a
// limit, out of memory, I/O); "warnings" lists the warnings when there were any. inputBytes is
// left out when the input could not be read; seconds is the time the input took. A folder a
// walk (-r) could not read is a failed line of its own, its output empty.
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

// The manifest being written. A regular file (or a new name) is truncated when opened and grows a
// line at a time; anything else (standard output as "-", a device, a FIFO, /dev/fd/N) is written
// through, appending. Not safe for concurrent calls: the batch adds lines under its own lock.
class ManifestFile {
 public:
  ManifestFile() = default;
  ~ManifestFile();
  ManifestFile(const ManifestFile&) = delete;
  ManifestFile& operator=(const ManifestFile&) = delete;

  // Makes the folder of `path` as needed and opens it; the error when it cannot.
  ToolError Open(const std::string& path);
  // Writes the entry's line; after the first failure every later call gives it again.
  ToolError Add(const ManifestEntry& entry);

 private:
  int fd_ = -1;
  bool ownsFd_ = false;
  ToolError failure_;
};

}  // namespace tools
