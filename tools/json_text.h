// JSON text for the tool's one-line reports.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// The text as a quoted JSON string, with quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view text);

}  // namespace tools
