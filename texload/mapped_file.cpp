#include "texload/mapped_file.h"

#include <string>

#include "api/d3d8.h"
#include "base/failure.h"

namespace texload {

namespace {

struct SystemErrorKind {
  DWORD error;
  base::FailureKind kind;
  const char* cause;  // said after the step, or null when the step says enough
};

// Every other system error is an I/O failure.
constexpr SystemErrorKind kSystemErrorKinds[] = {
    {ERROR_NOT_ENOUGH_MEMORY, base::FailureKind::OutOfMemory, nullptr},
    {ERROR_FILE_INVALID, base::FailureKind::BadData, nullptr},  // an empty file cannot be mapped
    {ERROR_SHARING_VIOLATION, base::FailureKind::Io, "another process changed the file meanwhile"},
    {ERROR_INVALID_FUNCTION, base::FailureKind::Io, "it is not a regular file"},
};

// The failed step's result from the system's last error, with the step as the reason. A failed
// call that left no error number must still read as a failure.
HRESULT RefuseStep(const char* step) {
  const DWORD error = GetLastError();
  const HRESULT code = error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
  for (const SystemErrorKind& row : kSystemErrorKinds)
    if (row.error == error)
      return row.cause != nullptr ? base::Fail(code, row.kind, "%s: %s", step, row.cause)
                                  : base::Fail(code, row.kind, "%s", step);
  return base::Fail(code, base::FailureKind::Io, "%s", step);
}

bool IsHandleOpen(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

HANDLE OpenForReading(LPCSTR name) {
  return CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
}

HANDLE OpenForReading(LPCWSTR name) {
  return CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
}

bool RunsOnWindowsNT() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
  GetVersionExA(&version);
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// Platforms without wide file functions get the name in the ANSI code page.
HANDLE OpenWideName(LPCWSTR name) {
  if (RunsOnWindowsNT()) return OpenForReading(name);
  const int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return INVALID_HANDLE_VALUE;
  std::string ansi(static_cast<std::size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, ansi.data(), bytes, nullptr, nullptr) <= 0) {
    return INVALID_HANDLE_VALUE;
  }
  return OpenForReading(ansi.c_str());
}

}  // namespace

MappedFile::~MappedFile() { UnmapFile(); }

HRESULT MappedFile::MapFileToMemory(LPCVOID name, bool wide) {
  base::ClearFailure();
  if (name == nullptr) return D3DERR_INVALIDCALL;
  file = wide ? OpenWideName(static_cast<LPCWSTR>(name)) : OpenForReading(static_cast<LPCSTR>(name));
  if (file == INVALID_HANDLE_VALUE) return RefuseStep("cannot open the file for reading");
  // The size is taken once, before the mapping, which is made exactly that long: the readers are
  // told no more bytes than the view holds, even when another process grows the file meanwhile.
  DWORD sizeHigh = 0;
  const DWORD fileSize = GetFileSize(file, &sizeHigh);
  if (fileSize == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return RefuseStep("cannot read the file's size");
  if (sizeHigh != 0)  // the readers take 32-bit sizes
    return base::Fail(HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE), base::FailureKind::OverLimit,
                      "the file is larger than 4 GiB, more than an image file can hold");
  mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, fileSize, nullptr);
  if (mapping == nullptr) return RefuseStep("cannot map the file into memory");
  view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) return RefuseStep("cannot map a view of the file");
  size = fileSize;
  return S_OK;
}

HRESULT MappedFile::UnmapFile() {
  if (view != nullptr) {
    UnmapViewOfFile(view);
    view = nullptr;
    size = 0;
  }
  if (IsHandleOpen(mapping)) {
    CloseHandle(mapping);
    mapping = INVALID_HANDLE_VALUE;
  }
  if (IsHandleOpen(file)) {
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }
  return S_OK;
}

}  // namespace texload
