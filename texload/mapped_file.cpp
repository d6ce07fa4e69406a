#include "texload/mapped_file.h"

#include <string>

#include "api/d3d8.h"

namespace {

// A failed call that left no error number must still read as a failure.
HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

bool IsHandleOpen(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

HANDLE OpenForReading(LPCSTR name) {
  return CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS,
                     nullptr);
}

HANDLE OpenForReading(LPCWSTR name) {
  return CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS,
                     nullptr);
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
  if (name == nullptr) return D3DERR_INVALIDCALL;
  file = wide ? OpenWideName(static_cast<LPCWSTR>(name)) : OpenForReading(static_cast<LPCSTR>(name));
  if (file == INVALID_HANDLE_VALUE) return LastErrorResult();
  mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return LastErrorResult();
  view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) return LastErrorResult();
  size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE) return LastErrorResult();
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
