// A refusal's reason and kind as test tables write them and LastFailure() holds them.
#pragma once

#include <ostream>
#include <string>
#include <utility>

#include "base/failure.h"

struct Reason {
  std::string text;
  base::FailureKind kind = base::FailureKind::None;

  // Both text and kind must match, so a test catches a right message filed under the wrong kind.
  bool operator==(const Reason&) const = default;
};

// Empty text and kind None: what a test expects when nothing was refused.
inline const Reason kNoReason{};
inline Reason BadData(std::string text) { return {std::move(text), base::FailureKind::BadData}; }
inline Reason Unsupported(std::string text) { return {std::move(text), base::FailureKind::Unsupported}; }
inline Reason OverLimit(std::string text) { return {std::move(text), base::FailureKind::OverLimit}; }
inline Reason OutOfMemory(std::string text) { return {std::move(text), base::FailureKind::OutOfMemory}; }
inline Reason Io(std::string text) { return {std::move(text), base::FailureKind::Io}; }

// Copies both fields from base::LastFailure(), so the result compares directly with a table's
// Reason.
inline Reason LastReason() { return Reason{base::LastFailure().reason, base::LastFailure().kind}; }

// gtest prints values with this operator when a comparison fails, giving "[kind name] text".
inline std::ostream& operator<<(std::ostream& out, const Reason& reason) {
  return out << "[" << base::FailureKindName(reason.kind) << "] " << reason.text;
}
