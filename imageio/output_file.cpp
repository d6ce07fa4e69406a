#include "imageio/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <utility>

#include "api/win32.h"
#include "base/failure.h"

namespace imageio {

namespace {

constexpr char kTemporaryPrefix[] = ".plenvora-";
constexpr char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kRandomCharacters = 6;
constexpr int kNameAttempts = 100;

// The temporaries being written. A name is listed before its file is created, under the lock, so
// whoever removes the listed names under the lock removes every temporary file there is.
struct PendingTemporaries {
  std::mutex lock;
  std::set<std::string> names;
  bool closed = false;  // the process is ending: no new temporary
};

PendingTemporaries& Pending() {
  static PendingTemporaries* pending = new PendingTemporaries;  // never destroyed: a watcher may use it at exit
  return *pending;
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RandomName(const std::string& folder) {
  unsigned char random[kRandomCharacters];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    static std::atomic<unsigned> fallback{0};  // no entropy source: the pid and a counter still differ
    const unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u + fallback.fetch_add(1) * 40503u;
    for (int i = 0; i < kRandomCharacters; ++i) random[i] = static_cast<unsigned char>(seed >> (5 * i));
  }
  std::string name = folder + kTemporaryPrefix;
  for (const unsigned char r : random) name += kNameCharacters[r % (sizeof kNameCharacters - 1)];
  return name;
}

// Lists a new random name in the output's folder as pending and calls make(name), which returns a
// result >= 0 or -1 with errno set; tries other names while make reports EEXIST. Returns make's
// result with *temporary naming what it made (unlisted again on failure). Whatever may throw
// happens before make runs.
template <typename Make>
int MakeUnderNewName(const std::string& path, std::string* temporary, Make make) {
  PendingTemporaries& pending = Pending();
  const std::string folder = Folder(path);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    *temporary = RandomName(folder);
    const std::lock_guard guard(pending.lock);
    if (pending.closed) {
      errno = EINTR;
      return -1;
    }
    const auto listed = pending.names.insert(*temporary).first;
    const int result = make(*temporary);
    if (result >= 0) return result;
    const int error = errno;
    pending.names.erase(listed);
    if (error != EEXIST) {
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

// A new temporary file in the output's folder, listed as pending; its descriptor, or -1 with
// errno set.
int CreateTemporary(const std::string& path, std::string* temporary) {
  return MakeUnderNewName(path, temporary, [](const std::string& name) {
    return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  });
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file without a name in the output's folder (O_TMPFILE), which nothing can leave behind, not
// even a kill: it gets a name only when it is complete. -1 where the file system or the kernel
// cannot make one, or where /proc (through which it is named later) is not there.
int CreateUnnamed(const std::string& path) {
  if (Pending().closed) return -1;  // read without the lock: CreateTemporary refuses properly
  const std::string folder = Folder(path);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (access(DescriptorPath(fd).c_str(), F_OK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Gives the unnamed file a pending temporary name beside the output; 0 or errno.
int NameUnnamed(int fd, const std::string& path, std::string* temporary) {
  const std::string source = DescriptorPath(fd);
  const int result = MakeUnderNewName(path, temporary, [&](const std::string& name) {
    return linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
  });
  return result < 0 ? errno : 0;
}

void Forget(const std::string& temporary) {
  PendingTemporaries& pending = Pending();
  const std::lock_guard guard(pending.lock);
  pending.names.erase(temporary);
}

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

// The file being replaced keeps its permissions; a new one gets 0666 less the umask (open did that).
int KeepMode(int fd, const std::string& path) {
  struct stat existing;
  if (stat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return 0;
  return fchmod(fd, existing.st_mode & 07777) == 0 ? 0 : errno;
}

// How an output is written. A regular file (or a name that is free) is replaced atomically; a
// symbolic link to a regular file has its target replaced, so the link stays; anything else (a
// device such as /dev/null, a FIFO, a terminal, a link to a file not there yet) is opened and
// written through, as `cp` and `sort -o` do: replacing it would destroy it (as root, for every
// process). Names of a descriptor (/dev/stdout, /dev/fd/N) are always written through, appending:
// a shell may have opened that descriptor for appending, whatever file it is.
struct Destination {
  bool writeThrough = false;
  bool append = false;
  std::string path;  // the name to replace, or to open when writing through
};

bool NamesADescriptor(const std::string& path) {
  static constexpr const char* kNames[] = {"/dev/stdout", "/dev/stderr"};
  static constexpr const char* kFolders[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"};
  for (const char* name : kNames)
    if (path == name) return true;
  for (const char* folder : kFolders)
    if (path.starts_with(folder)) return true;
  return false;
}

int ChooseDestination(const std::string& path, Destination* destination) {
  destination->path = path;
  if (NamesADescriptor(path)) {
    destination->writeThrough = destination->append = true;
    return 0;
  }
  struct stat link;
  if (lstat(path.c_str(), &link) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISREG(link.st_mode)) return 0;
  struct stat target;
  if (S_ISLNK(link.st_mode) && stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved != nullptr) {
      destination->path = resolved;
      std::free(resolved);
      return 0;
    }
  }
  destination->writeThrough = true;
  return 0;
}

int OpenThrough(const Destination& destination) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (destination.append ? O_APPEND : 0);
  return open(destination.path.c_str(), flags, 0666);
}

std::string Refuse(int error) {
  const base::FailureKind kind = error == ENOMEM ? base::FailureKind::OutOfMemory : base::FailureKind::Io;
  base::Fail(E_FAIL, kind, "%s", std::strerror(error));
  return std::strerror(error);
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

std::string AtomicFile::Open(const std::string& path) {
  if (fd_ >= 0 || error_ != 0) return Fail(error_ != 0 ? error_ : EBUSY);
  try {
    Destination destination;
    if (const int error = ChooseDestination(path, &destination); error != 0) return Fail(error);
    writeThrough_ = destination.writeThrough;
    if (writeThrough_) {
      fd_ = OpenThrough(destination);
    } else {
      fd_ = CreateUnnamed(destination.path);
      unnamed_ = fd_ >= 0;
      if (!unnamed_) fd_ = CreateTemporary(destination.path, &temporary_);
    }
    path_ = std::move(destination.path);
  } catch (const std::bad_alloc&) {  // a name or its place in the list: no file was created
    return Fail(ENOMEM);
  }
  if (fd_ < 0) return Fail(errno);
  if (writeThrough_) return {};
  if (const int error = KeepMode(fd_, path_); error != 0) return Fail(error);
  return {};
}

std::string AtomicFile::Append(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return Fail(error_ != 0 ? error_ : EBADF);
  if (const int error = WriteAll(fd_, bytes); error != 0) return Fail(error);
  return {};
}

std::string AtomicFile::Commit() {
  if (fd_ < 0) return Fail(error_ != 0 ? error_ : EBADF);
  if (unnamed_) {
    if (const int error = NameUnnamed(fd_, path_, &temporary_); error != 0) return Fail(error);
    unnamed_ = false;
  }
  const int fd = std::exchange(fd_, -1);
  if (close(fd) != 0) return Fail(errno);
  if (writeThrough_) return {};
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail(errno);
  Forget(temporary_);
  temporary_.clear();
  return {};
}

std::string AtomicFile::Fail(int error) {
  if (error_ == 0) error_ = error;
  Discard();
  return Refuse(error);
}

void AtomicFile::Discard() {
  if (fd_ >= 0) close(std::exchange(fd_, -1));
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  Forget(temporary_);
  temporary_.clear();
}

std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  AtomicFile file;
  std::string error = file.Open(path);
  if (error.empty()) error = file.Append(bytes);
  if (error.empty()) error = file.Commit();
  return error;
}

bool IsWrittenThrough(const std::string& path) {
  Destination destination;
  return ChooseDestination(path, &destination) == 0 && destination.writeThrough;
}

void RemovePendingTemporaries() {
  PendingTemporaries& pending = Pending();
  const std::lock_guard guard(pending.lock);
  pending.closed = true;
  for (const std::string& name : pending.names) unlink(name.c_str());
  pending.names.clear();
}

}  // namespace imageio
