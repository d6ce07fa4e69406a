#include "imageio/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace imageio {

namespace {

// Unique among the writes of this process, whatever thread makes them.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// Writes the pieces in order, up to IOV_MAX of them a call.
std::string WriteAll(int fd, std::span<const std::span<const std::uint8_t>> pieces) {
  std::size_t next = 0, done = 0;  // first piece not yet written whole, and its bytes written
  while (next < pieces.size()) {
    iovec vectors[IOV_MAX];
    int count = 0;
    for (std::size_t i = next; i < pieces.size() && count < IOV_MAX; ++i) {
      const std::size_t skip = i == next ? done : 0;
      if (pieces[i].size() == skip) continue;
      vectors[count++] = {const_cast<std::uint8_t*>(pieces[i].data() + skip), pieces[i].size() - skip};
    }
    if (count == 0) break;
    const ssize_t written = writev(fd, vectors, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return std::strerror(written < 0 ? errno : EIO);
    // Step past the bytes written, and past every piece they complete (empty ones included).
    for (auto left = static_cast<std::size_t>(written); next < pieces.size(); ++next, done = 0) {
      const std::size_t rest = pieces[next].size() - done;
      if (left < rest) {
        done += left;
        break;
      }
      left -= rest;
    }
  }
  return {};
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteFileAtomically(path, std::span(&bytes, 1));
}

std::string WriteFileAtomically(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces) {
  const std::string temporary = TemporaryName(path);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  std::string error = WriteAll(fd, pieces);
  if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) error = std::strerror(errno);
  if (!error.empty()) unlink(temporary.c_str());
  return error;
}

}  // namespace imageio
