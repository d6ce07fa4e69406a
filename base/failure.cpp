/*
 * Keeps one failure record per thread, which Fail overwrites with a kind and a formatted sentence
 * and callers read, clear or put back.
 */
#include "base/failure.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace base {

namespace {

thread_local Failure t_failure;

// Indexed by FailureKind.
constexpr std::string_view kKindNames[] = {"", "bad data", "unsupported", "over a limit", "out of memory", "I/O"};
// Adding a FailureKind past Io without a name here fails to compile.
static_assert(std::size(kKindNames) == static_cast<std::size_t>(FailureKind::Io) + 1);

}  // namespace

std::string_view FailureKindName(FailureKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

const Failure& LastFailure() { return t_failure; }

void ClearFailure() {
  t_failure.kind = FailureKind::None;
  t_failure.reason[0] = '\0';
}

void RestoreFailure(const Failure& failure) { t_failure = failure; }

HRESULT Fail(HRESULT code, FailureKind kind, const char* format, ...) {
  t_failure.kind = kind;
  std::va_list arguments;
  va_start(arguments, format);
  // Formats straight into the fixed buffer: sentences over 191 characters are cut and still
  // NUL-terminated.
  std::vsnprintf(t_failure.reason, sizeof t_failure.reason, format, arguments);
  va_end(arguments);
  return code;
}

}  // namespace base
