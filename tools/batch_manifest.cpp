/*
 * Writes a batch's manifest: ManifestLine renders one entry as a single JSON object, and
 * ManifestFile opens the target once and writes each line with raw write calls. The sizes, the
 * hash, the error with its kind, and the warnings appear only when the entry has them. Open must
 * succeed before Add is called. ManifestFile keeps its first write failure and returns it from
 * each later Add, and it closes only a descriptor it opened itself, never standard output.
 */
#include "tools/batch_manifest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "imageio/output_file.h"
#include "tools/input_file.h"
#include "tools/json_text.h"

namespace tools {

std::string ManifestLine(const ManifestEntry& entry) {
  char seconds[32];
  // Fixed point with six decimals, so 0.0123 is written as 0.012300.
  std::snprintf(seconds, sizeof seconds, "%.6f", entry.seconds);
  std::string line = "{" + JsonNameField("input", entry.input) + "," + JsonNameField("output", entry.output) +
                     ",\"status\":" + JsonString(entry.status) + ",\"seconds\":" + seconds;
  if (entry.inputBytes) line += ",\"inputBytes\":" + std::to_string(*entry.inputBytes);
  if (entry.outputBytes) line += ",\"outputBytes\":" + std::to_string(*entry.outputBytes);
  if (!entry.sha256.empty()) line += ",\"sha256\":" + JsonString(entry.sha256);
  if (entry.error) {
    line += ",\"error\":" + JsonString(entry.error.sentence);
    // An error whose kind is None gets its sentence but no kind field.
    if (entry.error.kind != base::FailureKind::None)
      line += ",\"kind\":" + JsonString(base::FailureKindName(entry.error.kind));
  }
  if (!entry.warnings.empty()) {
    line += ",\"warnings\":[";
    for (std::size_t i = 0; i < entry.warnings.size(); ++i) line += (i > 0 ? "," : "") + JsonString(entry.warnings[i]);
    line += "]";
  }
  return line + "}";
}

ManifestFile::~ManifestFile() {
  if (ownsFd_) close(fd_);
}

ToolError ManifestFile::Open(const std::string& path) {
  if (path == kStandardStream) {
    fd_ = STDOUT_FILENO;
    return {};
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);  // open says what went wrong
  // A device, FIFO or similar target is appended to and never truncated; a regular file or new
  // name is created or emptied.
  const int through = imageio::IsWrittenThrough(path) ? O_APPEND : O_CREAT | O_TRUNC;
  fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | through, 0666);
  if (fd_ < 0) return SystemError(errno);
  ownsFd_ = true;
  return {};
}

ToolError ManifestFile::Add(const ManifestEntry& entry) {
  if (failure_) return failure_;
  const std::string line = ManifestLine(entry) + "\n";
  // Loops because write may take only part of the line; an interrupted call is retried.
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t wrote = write(fd_, line.data() + done, line.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes is reported as EIO, so the loop cannot spin. The failure is kept for
    // later Add calls.
    if (wrote <= 0) return failure_ = SystemError(wrote < 0 ? errno : EIO);
    done += static_cast<std::size_t>(wrote);
  }
  return {};
}

}  // namespace tools
