#include "tools/result_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "api/d3d8.h"
#include "imageio/loaded_image.h"

namespace tools {

namespace {

struct KnownResult {
  HRESULT result;
  const char* words;
  base::FailureKind kind;
};

using enum base::FailureKind;

// The codes the tool can meet without a recorded reason.
constexpr KnownResult kResults[] = {
    {imageio::LOADERR_INVALIDDATA, "not a recognised image format", BadData},
    {E_OUTOFMEMORY, "Cannot allocate memory", OutOfMemory},
    {D3DERR_OUTOFVIDEOMEMORY, "Cannot allocate memory", OutOfMemory},
    {D3DERR_NOTAVAILABLE, "the device does not support this request", Unsupported},
    {D3DERR_INVALIDCALL, "Invalid argument", Unsupported},
    {E_NOTIMPL, "Function not implemented", Unsupported},
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "No such file or directory", Io},
    {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "No such file or directory", Io},
    {HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), "Permission denied", Io},
};

}  // namespace

ToolError ResultError(HRESULT result) {
  const base::Failure& failure = base::LastFailure();
  if (!failure.Empty() && failure.reason[0] != '\0') return {failure.reason, failure.kind};
  for (const KnownResult& known : kResults)
    if (known.result == result) return {known.words, known.kind};
  char words[48];
  std::snprintf(words, sizeof words, "failed with result 0x%08X", static_cast<unsigned>(result));
  return {words, failure.kind};
}

ToolError SystemError(int error) { return {std::strerror(error), error == ENOMEM ? OutOfMemory : Io}; }

std::string ErrorLine(std::string_view name, const ToolError& error) {
  std::string line(name);
  line.append(": ").append(error.sentence);
  if (error.kind != None) line.append(" [").append(base::FailureKindName(error.kind)).append("]");
  return line;
}

}  // namespace tools
