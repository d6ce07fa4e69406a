#include "texload/mapped_file.h"

#include <string>

#include "api/d3d8.h"
#include "base/failure.h"

namespace texload {

namespace {

struct SystemErrorKind {
  DWORD error;
  base::FailureKind kind;
};

// Every other system error is an I/O failure.
constexpr SystemErrorKind kSystemErrorKinds[] = {
    {ERROR_NOT_ENOUGH_MEMORY, base::FailureKind::OutOfMemory},
    {ERROR_FILE_INVALID, base::FailureKind::BadData},  // an empty file cannot be mapped
};

// The failed step's result from the system's last error, with the step as the reason. A failed
// call that left no error number must still read as a failure.
HRESULT RefuseStep(const char* step) {
  const DWORD error = GetLastError();
  base::FailureKind kind = base::FailureKind::Io;
  for (const SystemErrorKind& row : kSystemErrorKinds)
    if (row.error == error) kind = row.kind;
  return base::Fail(error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error), kind, "%s", step);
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
  mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return RefuseStep("cannot map the file into memory");
  view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) return RefuseStep("cannot map a view of the file");
  size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE) return RefuseStep("cannot read the file's size");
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
