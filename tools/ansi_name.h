// Command-line names (UTF-8) for the loader's ANSI file functions, which take Windows-1252.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The Windows-1252 bytes of a UTF-8 name, or nullopt when the name is not UTF-8 or holds a
// character Windows-1252 lacks.
std::optional<std::string> AnsiFileName(std::string_view utf8);

}  // namespace tools
