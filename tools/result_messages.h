// The tool's failure lines, "NAME: sentence [kind]": the sentence in plain words (the system's
// own for file errors, "No such file or directory"; the reader's or loader's reason where one was
// recorded, "PNG: file ends inside the IDAT data"), the kind one of "bad data", "unsupported",
// "over a limit", "out of memory" and "I/O", so a job runner can tell a file that will fail again
// from one worth retrying (memory, I/O). The legacy result codes stay inside the library.
#pragma once

#include <string>
#include <string_view>

#include "api/win32.h"
#include "base/failure.h"

namespace tools {

struct ToolError {
  std::string sentence;  // empty: no failure
  base::FailureKind kind = base::FailureKind::None;

  explicit operator bool() const { return !sentence.empty(); }
};

// The failure of a library call that returned `result`: the calling thread's LastFailure() when
// it holds a reason, else plain words for the code and the kind it implies.
ToolError ResultError(HRESULT result);

// The failure of a system call, from its errno, as I/O (out of memory for ENOMEM).
ToolError SystemError(int error);

// "NAME: sentence [kind]" without the newline; the kind is left out when there is none. Always one
// line: the name as PrintableName gives it, control characters in the sentence escaped.
std::string ErrorLine(std::string_view name, const ToolError& error);

// A file name for a message line: as it is, unless it holds control characters (a newline would
// split the line), then in double quotes with C escapes (\n, \t, \", \\, \xNN).
std::string PrintableName(std::string_view name);

}  // namespace tools
