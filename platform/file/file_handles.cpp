// Files and read-only mappings over POSIX open and mmap, with Win32 error numbers.
//
// Decisions of this stand-in:
// - Names are Windows-1252 (CreateFileA) or UTF-16 (CreateFileW), converted to UTF-8; a
//   backslash is a path separator, as on Windows.
// - Only OPEN_EXISTING is supported. Share modes are accepted but not enforced: Linux has no
//   mandatory sharing, so ERROR_SHARING_VIOLATION (32) never occurs.
// - A mapping keeps its own descriptor, so it outlives the closing of its file handle; a view
//   outlives its mapping handle, as on Windows.
// - A view holds a private copy of the file's bytes, read when the view is made, not a mapping
//   of the file itself: Windows keeps writers away from a file opened for shared reading, Linux
//   does not, and a mapped file cut short by another process ends its reader with SIGBUS. The
//   copy cannot change underneath; a file whose size differs from the mapping's when its view
//   is read has been written meanwhile, and the view fails with ERROR_SHARING_VIOLATION, the
//   error Windows gives that writer.
// - Files open without waiting (a FIFO without a writer does not block); only regular files can
//   be mapped (others fail with ERROR_INVALID_FUNCTION).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file/file_control.h"
#include "platform/text/code_pages.h"

namespace {

// An open file or mapping; owns its descriptor.
struct KernelObject {
  enum Kind { File, Mapping };
  KernelObject(Kind kind, int fd, std::uint64_t size = 0, std::uint64_t fileSize = 0)
      : kind(kind), fd(fd), size(size), fileSize(fileSize) {}
  ~KernelObject() { close(fd); }
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;

  Kind kind;
  int fd;
  std::uint64_t size;      // mappings: the mapped length
  std::uint64_t fileSize;  // mappings: the file's size when the mapping was made
};

struct FileState {
  std::vector<std::unique_ptr<KernelObject>> objects;
  std::map<const void*, std::size_t> views;  // start -> length
};

FileState& Files() {
  static FileState state;
  return state;
}

// Handles are opened and closed from several threads (the texture tool's batch jobs); every
// entry point that touches the table holds this lock.
std::mutex g_filesLock;

thread_local DWORD t_lastError = ERROR_SUCCESS;

// POSIX errors and their Win32 numbers.
struct ErrnoRow {
  int error;
  DWORD win32;
};
// clang-format off
constexpr ErrnoRow kErrnoRows[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},     {ENOTDIR, ERROR_PATH_NOT_FOUND},       {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},       {EISDIR, ERROR_ACCESS_DENIED},         {EROFS, ERROR_ACCESS_DENIED},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {ENFILE, ERROR_TOO_MANY_OPEN_FILES}, {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},  {ELOOP, ERROR_PATH_NOT_FOUND},         {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EIO, ERROR_READ_FAULT},
};
// clang-format on

DWORD Win32Error(int error) {
  for (const ErrnoRow& row : kErrnoRows)
    if (row.error == error) return row.win32;
  return ERROR_INVALID_PARAMETER;
}

// A missing file in a folder that exists is ERROR_FILE_NOT_FOUND; a missing folder on the way
// is ERROR_PATH_NOT_FOUND, as Windows tells them apart.
DWORD MissingError(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat info {};
  const bool folderExists = stat(path.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

KernelObject* Find(HANDLE handle, KernelObject::Kind kind) {
  for (const auto& object : Files().objects)
    if (object.get() == handle && object->kind == kind) return object.get();
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

std::function<void()>& ViewHook() {
  static std::function<void()> hook;
  return hook;
}

// What a view reads, taken from its mapping under the lock: the bytes are read without it, so
// a long read does not hold up other threads' files.
struct ViewSource {
  int fd = -1;  // a descriptor of its own, closed by the destructor
  std::uint64_t fileSize = 0;
  ViewSource() = default;
  ViewSource(const ViewSource&) = delete;
  ViewSource& operator=(const ViewSource&) = delete;
  ~ViewSource() {
    if (fd >= 0) close(fd);
  }
};

// Checks the view's arguments against the mapping and fills *out; the view's length, or 0
// with the last error set.
std::size_t PrepareView(HANDLE mapping, DWORD access, std::uint64_t offset, std::size_t bytes, ViewSource* out) {
  const std::lock_guard lock(g_filesLock);
  constexpr std::uint64_t kGranularity = 65536;  // views start on allocation-granularity boundaries
  KernelObject* source = Find(mapping, KernelObject::Mapping);
  if (!source) return 0;
  if (access != FILE_MAP_READ) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  if (offset % kGranularity) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return 0;
  }
  if (offset >= source->size || bytes > source->size - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  out->fd = fcntl(source->fd, F_DUPFD_CLOEXEC, 0);
  if (out->fd < 0) {
    SetLastError(Win32Error(errno));
    return 0;
  }
  out->fileSize = source->fileSize;
  return bytes ? bytes : static_cast<std::size_t>(source->size - offset);
}

// The file's bytes from `offset` into view[0 .. length-1]; ERROR_SUCCESS, or the error the view
// fails with. The file must still have the size it had when the mapping was made.
DWORD ReadView(const ViewSource& source, std::uint8_t* view, std::size_t length, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = pread(source.fd, view + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Win32Error(errno);
    if (got == 0) return ERROR_SHARING_VIOLATION;  // cut short since the mapping was made
    done += static_cast<std::size_t>(got);
  }
  struct stat info {};
  if (fstat(source.fd, &info) != 0) return Win32Error(errno);
  return static_cast<std::uint64_t>(info.st_size) == source.fileSize ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION;
}

HANDLE OpenUtf8(const std::string& name, DWORD access, DWORD creation) {
  if (creation != OPEN_EXISTING || !(access & (GENERIC_READ | GENERIC_WRITE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
  // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly for ever.
  const int fd = open(path.c_str(), mode | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? MissingError(path) : Win32Error(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {  // CreateFile does not open folders this way
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const std::lock_guard lock(g_filesLock);
  Files().objects.push_back(std::make_unique<KernelObject>(KernelObject::File, fd));
  return Files().objects.back().get();
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creation, DWORD, HANDLE) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return OpenUtf8(codepages::Windows1252ToUtf8(name), access, creation);
}

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creation, DWORD, HANDLE) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const auto utf8 = codepages::Utf16ToUtf8(name);
  if (!utf8) {  // an unpaired surrogate names no file Linux can hold
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return OpenUtf8(*utf8, access, creation);
}

HANDLE CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES*, DWORD protect, DWORD maxSizeHigh, DWORD maxSizeLow,
                          LPCSTR name) {
  const std::lock_guard lock(g_filesLock);
  KernelObject* source = Find(file, KernelObject::File);
  if (!source) return nullptr;
  if (protect != PAGE_READONLY || name) {  // read-only, unnamed mappings only
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  struct stat info {};
  if (fstat(source->fd, &info) != 0) {
    SetLastError(Win32Error(errno));
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {  // a FIFO, device or socket has no bytes to map
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  const std::uint64_t fileSize = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t wanted = (std::uint64_t{maxSizeHigh} << 32) | maxSizeLow;
  const std::uint64_t size = wanted ? wanted : fileSize;
  if (size == 0) {
    SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  if (size > fileSize) {  // a read-only mapping cannot grow its file
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const int fd = fcntl(source->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(Win32Error(errno));
    return nullptr;
  }
  Files().objects.push_back(std::make_unique<KernelObject>(KernelObject::Mapping, fd, size, fileSize));
  return Files().objects.back().get();
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes) {
  const std::uint64_t offset = (std::uint64_t{offsetHigh} << 32) | offsetLow;
  ViewSource source;
  const std::size_t length = PrepareView(mapping, access, offset, bytes, &source);
  if (length == 0) return nullptr;
  std::function<void()> hook;
  {
    const std::lock_guard lock(g_filesLock);
    hook = std::exchange(ViewHook(), nullptr);
  }
  if (hook) hook();
  void* view = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (view == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (const DWORD error = ReadView(source, static_cast<std::uint8_t*>(view), length, offset); error != ERROR_SUCCESS) {
    munmap(view, length);
    SetLastError(error);
    return nullptr;
  }
  mprotect(view, length, PROT_READ);  // read-only, as a mapping of the file would be
  const std::lock_guard lock(g_filesLock);
  Files().views[view] = length;
  return view;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  const std::lock_guard lock(g_filesLock);
  const auto found = Files().views.find(view);
  if (found == Files().views.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return 0;
  }
  munmap(const_cast<void*>(found->first), found->second);
  Files().views.erase(found);
  return 1;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  const std::lock_guard lock(g_filesLock);
  KernelObject* source = Find(file, KernelObject::File);
  struct stat info {};
  if (!source || fstat(source->fd, &info) != 0) {
    if (source) SetLastError(Win32Error(errno));
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);  // a low part of 0xFFFFFFFF is then told apart from failure
  return static_cast<DWORD>(size);
}

BOOL CloseHandle(HANDLE handle) {
  const std::lock_guard lock(g_filesLock);
  auto& objects = Files().objects;
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    if (it->get() != handle) continue;
    objects.erase(it);
    return 1;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

namespace platformfile {

void BeforeNextViewIsRead(std::function<void()> hook) {
  const std::lock_guard lock(g_filesLock);
  ViewHook() = std::move(hook);
}

int OpenHandles() {
  const std::lock_guard lock(g_filesLock);
  return static_cast<int>(Files().objects.size());
}
int MappedViews() {
  const std::lock_guard lock(g_filesLock);
  return static_cast<int>(Files().views.size());
}

}  // namespace platformfile
