#include "tools/result_messages.h"

#include <cstdio>

#include "api/d3d8.h"
#include "imageio/loaded_image.h"

namespace tools {

namespace {

struct KnownResult {
  HRESULT result;
  const char* message;
};

constexpr KnownResult kMessages[] = {
    {imageio::LOADERR_INVALIDDATA, "The data is invalid."},
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified."},
    {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "The system cannot find the path specified."},
    {HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), "Access is denied."},
    {HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION),
     "The process cannot access the file because it is being used by another process."},
    {HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES), "The system cannot open the file."},
    {HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE), "The filename or extension is too long."},
    {HRESULT_FROM_WIN32(ERROR_INVALID_NAME), "The filename, directory name, or volume label syntax is incorrect."},
    {HRESULT_FROM_WIN32(ERROR_FILE_INVALID), "The file is empty or cannot be mapped."},
    {E_OUTOFMEMORY, "Not enough memory is available to complete this operation."},
    {D3DERR_INVALIDCALL, "The method call is invalid."},
    {D3DERR_NOTAVAILABLE, "This device does not support the queried technique."},
    {E_NOTIMPL, "Not implemented."},
};

}  // namespace

std::string ResultMessage(HRESULT result) {
  for (const KnownResult& known : kMessages)
    if (known.result == result) return known.message;
  char text[32];
  std::snprintf(text, sizeof text, "Error 0x%08X.", static_cast<unsigned>(result));
  return text;
}

std::string ReasonSuffix(std::string_view reason, base::FailureKind kind) {
  std::string suffix;
  if (!reason.empty()) suffix.append(" (").append(reason).append(")");
  if (kind != base::FailureKind::None) suffix.append(" [").append(base::FailureKindName(kind)).append("]");
  return suffix;
}

std::string FailureMessage(HRESULT result) {
  const base::Failure& failure = base::LastFailure();
  return ResultMessage(result) + ReasonSuffix(failure.reason, failure.kind);
}

}  // namespace tools
