// MappedFile: a whole file mapped read-only into memory, so readers can work on (and even
// point into) the file's bytes without copying them.
#pragma once

#include "api/win32.h"

namespace texload {

struct MappedFile {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = INVALID_HANDLE_VALUE;  // null after a failed creation
  LPVOID view = nullptr;
  DWORD size = 0;  // low 32 bits of the file size

  MappedFile() = default;
  // Releases whatever is still open, as UnmapFile does.
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Opens and maps the file. name is an ANSI string, or a UTF-16 string when wide is set; it
  // stays the caller's. S_OK, D3DERR_INVALIDCALL for no name, or the failing system call's
  // error in the HRESULT_FROM_WIN32 form with the failed step in LastFailure() (base/failure.h);
  // on failure what was opened stays for UnmapFile. The size is taken once and the view holds
  // exactly that many bytes; a file of 4 GiB or more is refused (ERROR_FILE_TOO_LARGE).
  HRESULT MapFileToMemory(LPCVOID name, bool wide);
  // Unmaps the view, closes the mapping and the file, each only if open. Always S_OK.
  HRESULT UnmapFile();
  bool IsFileOpen() const { return file != INVALID_HANDLE_VALUE; }
};

}  // namespace texload
