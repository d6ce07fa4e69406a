#include "tools/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>

namespace tools {

namespace {

using enum base::FailureKind;

struct FileType {
  mode_t type;
  const char* name;
};

constexpr FileType kOtherTypes[] = {
    {S_IFIFO, "FIFO"}, {S_IFCHR, "character device"}, {S_IFBLK, "block device"}, {S_IFSOCK, "socket"}};

ToolError RefuseType(mode_t mode) {
  if (S_ISDIR(mode)) return SystemError(EISDIR);
  for (const FileType& other : kOtherTypes)
    if ((mode & S_IFMT) == other.type) return {std::string("not a regular file (") + other.name + ")", Unsupported};
  return {"not a regular file", Unsupported};
}

ToolError TooLarge() { return {"the file is larger than 4 GiB, the most the image readers take", OverLimit}; }

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Reads until `size` bytes are in or the file ends; the count read, or -1 with errno set.
ssize_t ReadUpTo(int fd, std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// The bytes left to read when standard input is a regular file (a redirection), else nothing.
std::optional<std::uint64_t> StandardInputFileBytes() {
  struct stat status;
  if (fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
  if (at < 0 || at > status.st_size) return std::nullopt;
  return std::uint64_t(status.st_size - at);
}

}  // namespace

// A pipe has no size: the buffer doubles as the bytes come. A redirected file is read into a buffer
// of its size, one byte more so that its end is seen without growing the buffer (a file that grows
// meanwhile still doubles it).
ToolError InputBytes::ReadStandardInput() {
  // Nobody types an image: waiting for one on a terminal would only look like a hang.
  if (isatty(STDIN_FILENO) == 1)
    return {"standard input is a terminal; pipe or redirect an image into it, or name a file",
            base::FailureKind::Io};
  std::size_t capacity = 0;
  for (;;) {
    if (size_ == capacity) {
      if (capacity > kLargestInputBytes) return TooLarge();
      if (capacity == 0) {
        const std::optional<std::uint64_t> fileBytes = StandardInputFileBytes();
        if (fileBytes && *fileBytes > kLargestInputBytes) return TooLarge();
        capacity = fileBytes ? std::size_t(*fileBytes) + 1 : 65536;
      } else {
        capacity = 2 * capacity;
      }
      std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity]);
      if (size_ > 0) std::memcpy(larger.get(), data_.get(), size_);
      data_ = std::move(larger);
    }
    const ssize_t got = ReadUpTo(STDIN_FILENO, data_.get() + size_, capacity - size_);
    if (got < 0) return SystemError(errno);
    if (got == 0) break;
    size_ += static_cast<std::size_t>(got);
  }
  if (size_ > kLargestInputBytes) return TooLarge();
  if (size_ == 0) return {"standard input is empty", BadData};
  return {};
}

ToolError InputBytes::Read(const std::string& name) {
  data_.reset();
  size_ = 0;
  ToolError error;
  try {
    error = name == kStandardStream ? ReadStandardInput() : ReadFile(name);
  } catch (const std::bad_alloc&) {
    error = SystemError(ENOMEM);
  }
  if (error) {
    data_.reset();
    size_ = 0;
  }
  return error;
}

ToolError InputBytes::ReadFile(const std::string& name) {
  // Devices are refused before they are opened (opening one may act on it); the type is checked
  // again on the open file, which a non-blocking open reaches at once even if it became a FIFO.
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return SystemError(errno);
  if (!S_ISREG(status.st_mode)) return RefuseType(status.st_mode);
  const Descriptor file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) return SystemError(errno);
  if (fstat(file.Get(), &status) != 0) return SystemError(errno);
  if (!S_ISREG(status.st_mode)) return RefuseType(status.st_mode);
  if (status.st_size == 0) return {"the file is empty", BadData};
  if (static_cast<std::uint64_t>(status.st_size) > kLargestInputBytes) return TooLarge();
  const auto size = static_cast<std::size_t>(status.st_size);
  std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size]);  // not cleared: every byte is read into
  const ssize_t got = ReadUpTo(file.Get(), data.get(), size);
  if (got < 0) return SystemError(errno);
  if (static_cast<std::size_t>(got) < size) return {"the file became shorter while it was read", Io};
  data_ = std::move(data);
  size_ = size;
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  if (std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal()) return true;
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace tools
