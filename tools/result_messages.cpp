/*
 * Turns library result codes and errno values into ToolErrors, and formats them as message lines.
 * ResultError prefers the thread's recorded failure reason, then a table of known codes, then the
 * code in hexadecimal. Escaping keeps control characters out of names and sentences, so every
 * message stays on one line.
 */
#include "tools/result_messages.h"

#include <algorithm>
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

// DEL counts as a control character along with the bytes below 0x20. Bytes from 0x80 up pass
// through unchanged.
bool IsControl(char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; }

// Control characters as C escapes; with `quoted`, quotes and backslashes too.
std::string Escaped(std::string_view text, bool quoted) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : text) {
    if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (IsControl(ch)) {
      const auto byte = static_cast<unsigned char>(ch);
      // Other control bytes become \x with two lower-case hex digits, so byte 0x1B gives \x1b.
      out.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 15]);
    } else if (quoted && (ch == '"' || ch == '\\')) {
      out.append(1, '\\').append(1, ch);
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

ToolError ResultError(HRESULT result) {
  const base::Failure& failure = base::LastFailure();
  // A recorded failure with an empty reason falls through to the table. Its kind is used only by
  // the hexadecimal fallback below.
  if (!failure.Empty() && failure.reason[0] != '\0') return {failure.reason, failure.kind};
  for (const KnownResult& known : kResults)
    if (known.result == result) return {known.words, known.kind};
  char words[48];
  // %08X always prints eight digits, so the sentence fits in the 48-byte buffer.
  std::snprintf(words, sizeof words, "failed with result 0x%08X", static_cast<unsigned>(result));
  // The kind is None here when nothing was recorded, and ErrorLine then prints no bracket.
  return {words, failure.kind};
}

ToolError SystemError(int error) { return {std::strerror(error), error == ENOMEM ? OutOfMemory : Io}; }

std::string PrintableName(std::string_view name) {
  // A name without control characters is returned as it is, spaces and quotes included.
  if (std::none_of(name.begin(), name.end(), IsControl)) return std::string(name);
  return "\"" + Escaped(name, true) + "\"";
}

std::string ErrorLine(std::string_view name, const ToolError& error) {
  std::string line = PrintableName(name);
  line.append(": ").append(Escaped(error.sentence, false));
  // A kind of None adds no bracket, so the line ends with the sentence.
  if (error.kind != None) line.append(" [").append(base::FailureKindName(error.kind)).append("]");
  return line;
}

}  // namespace tools
