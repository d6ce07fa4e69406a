/*
 * Sends an output's pieces in order to standard output or into an imageio::AtomicFile, giving the
 * same bytes to an optional SHA-256 on the way. WritePieces does the chunking for both
 * destinations. Pieces under kGatherBytes are copied into one buffer that is flushed when the next
 * piece would overfill it. Larger pieces are written straight from their memory in kStepBytes
 * steps. For files, errors take the library's last recorded failure kind, and the file is
 * committed only after every piece went through.
 */
#include "tools/output_write.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <numeric>

#include "imageio/output_file.h"
#include "tools/input_file.h"

namespace tools {

namespace {

// Pieces below this size are copied together before they are written; larger ones go out from
// where they are, in steps of kStepBytes so the digest and the write see the same bytes while
// they are in the cache.
constexpr std::size_t kGatherBytes = 64 * 1024;
constexpr std::size_t kStepBytes = 1024 * 1024;

ToolError WriteStandardOutput(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    // An interrupted write is retried. A write of zero bytes is treated as EIO so the loop cannot
    // spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return SystemError(written < 0 ? errno : EIO);
    // write may take only part of the span, and the rest goes out on the next round.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

ToolError FileError(const std::string& error) {
  if (error.empty()) return {};
  // WriteOutput clears the failure first, so any kind found here belongs to this write. With none
  // recorded, the failure counts as I/O.
  const base::FailureKind kind = base::LastFailure().kind;
  return {error, kind == base::FailureKind::None ? base::FailureKind::Io : kind};
}

using Sink = std::function<ToolError(std::span<const std::uint8_t>)>;

// The pieces through `sink` in order: short ones gathered in a buffer, long ones in steps.
ToolError WritePieces(std::span<const std::span<const std::uint8_t>> pieces, Sha256* digest, const Sink& sink) {
  std::vector<std::uint8_t> gathered;
  gathered.reserve(kGatherBytes);
  const auto flush = [&]() -> ToolError {
    if (gathered.empty()) return {};
    ToolError error = sink(gathered);
    gathered.clear();
    return error;
  };
  for (std::span<const std::uint8_t> piece : pieces) {
    if (piece.size() < kGatherBytes) {
      // A short piece is hashed when it joins the buffer, which is still file order, since the
      // buffer is flushed before any later bytes.
      if (digest != nullptr) digest->Update(piece);
      // The buffer is flushed when the piece would overfill it, so it never passes kGatherBytes
      // and the reserved capacity is never exceeded. With 60 KiB gathered, a 10 KiB piece sends
      // those 60 KiB first.
      if (gathered.size() + piece.size() > kGatherBytes)
        if (ToolError error = flush()) return error;
      gathered.insert(gathered.end(), piece.begin(), piece.end());
      continue;
    }
    // Gathered short pieces go out before a long one, which keeps the bytes in file order.
    if (ToolError error = flush()) return error;
    // A 2.5 MiB piece goes out as 1 MiB, 1 MiB and 0.5 MiB, each hashed just before it is written.
    for (; !piece.empty(); piece = piece.subspan(std::min(piece.size(), kStepBytes))) {
      const std::span<const std::uint8_t> step = piece.first(std::min(piece.size(), kStepBytes));
      if (digest != nullptr) digest->Update(step);
      if (ToolError error = sink(step)) return error;
    }
  }
  // Sends whatever short pieces are left at the end.
  return flush();
}

}  // namespace

std::uint64_t OutputPieces::Size() const {
  return std::accumulate(pieces.begin(), pieces.end(), std::uint64_t{0},
                         [](std::uint64_t sum, std::span<const std::uint8_t> piece) { return sum + piece.size(); });
}

ToolError WriteOutput(const std::string& name, std::span<const std::span<const std::uint8_t>> pieces, Sha256* digest) {
  // Standard output has no all-or-nothing handling: bytes written before a failure stay written.
  if (name == kStandardStream) return WritePieces(pieces, digest, &WriteStandardOutput);
  base::ClearFailure();
  imageio::AtomicFile file;
  if (ToolError error = FileError(file.Open(name))) return error;
  const Sink append = [&file](std::span<const std::uint8_t> bytes) { return FileError(file.Append(bytes)); };
  if (ToolError error = WritePieces(pieces, digest, append)) return error;
  // Commit is reached only when every piece was appended; any earlier return skips it.
  return FileError(file.Commit());
}

ToolError WriteOutput(const std::string& name, std::span<const std::uint8_t> bytes) {
  // The bytes become a list of one piece, written without a digest.
  return WriteOutput(name, {&bytes, 1});
}

}  // namespace tools
