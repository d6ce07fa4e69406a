#include "tools/output_write.h"

#include <unistd.h>

#include <cerrno>

#include "imageio/output_file.h"
#include "tools/input_file.h"

namespace tools {

namespace {

ToolError WriteStandardOutput(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return SystemError(written < 0 ? errno : EIO);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

ToolError WriteOutput(const std::string& name, std::span<const std::uint8_t> bytes) {
  if (name == kStandardStream) return WriteStandardOutput(bytes);
  base::ClearFailure();
  const std::string error = imageio::WriteFileAtomically(name, bytes);
  if (error.empty()) return {};
  const base::FailureKind kind = base::LastFailure().kind;
  return {error, kind == base::FailureKind::None ? base::FailureKind::Io : kind};
}

}  // namespace tools
