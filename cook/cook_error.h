// The one exception type of the cook library: a refusal with a sentence naming the check that failed
// ("image: 0 x 5 has an empty side") and its kind: bad data, or a size above the library's limits,
// which the same input will meet again. Nothing is left half built.
#pragma once

#include <stdexcept>
#include <string>

#include "base/failure.h"

namespace cook {

class CookError : public std::runtime_error {
 public:
  explicit CookError(const std::string& what, base::FailureKind kind = base::FailureKind::BadData)
      : std::runtime_error(what), kind_(kind) {}
  base::FailureKind Kind() const { return kind_; }

 private:
  base::FailureKind kind_;
};

}  // namespace cook
