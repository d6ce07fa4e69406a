// The one exception type of the cook library: a refusal with a sentence naming the check that failed
// ("image: 0 x 5 has an empty side"). Bad sizes and arguments throw it; nothing is left half built.
#pragma once

#include <stdexcept>

namespace cook {

class CookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace cook
