// Why the last refusal on this thread happened: a kind a job runner can act on (is the file bad,
// or may a retry succeed?) and one short sentence naming the check that failed, prefixed by the
// container ("PNG: file ends inside the IDAT data"). It travels beside the legacy result codes,
// the way the platform's last-error value does, so no signature changes; each thread has its
// own record, so threads converting files side by side never see each other's reasons.
#pragma once

#include <cstddef>
#include <string_view>

#include "api/win32.h"

namespace base {

enum class FailureKind : unsigned char {
  None,         // nothing recorded
  BadData,      // the bytes are damaged, truncated or contradict themselves
  Unsupported,  // a valid variant this system does not handle
  OverLimit,    // valid, but above a size or memory limit
  OutOfMemory,  // an allocation failed; a retry may succeed
  Io,           // the file could not be opened, mapped or read
};

// Lower-case words for messages: "bad data", "unsupported", "over a limit", "out of memory", "I/O".
std::string_view FailureKindName(FailureKind kind);

inline constexpr std::size_t kFailureReasonBytes = 192;

struct Failure {
  FailureKind kind = FailureKind::None;
  char reason[kFailureReasonBytes] = {};  // NUL-terminated; longer sentences are cut

  bool Empty() const { return kind == FailureKind::None; }
};

// The calling thread's record; valid for the thread's lifetime, overwritten by the next Fail.
const Failure& LastFailure();
void ClearFailure();
// Puts back a record taken earlier on this thread (the reader chain keeps the best one).
void RestoreFailure(const Failure& failure);

// Records kind and the printf-style sentence, and returns code so a refusal reads
// `return Fail(E_FAIL, FailureKind::BadData, "PPM: width is 0");`. Never allocates, so it is
// safe on out-of-memory paths and inside library error callbacks.
[[gnu::format(printf, 3, 4)]] HRESULT Fail(HRESULT code, FailureKind kind, const char* format, ...);

}  // namespace base
