// The kinds of file a command writes, named by extension (".dds") or by --to (dds).
#pragma once

#include <optional>
#include <string_view>

namespace tools {

enum class OutputKind { kDds, kPng };

// ".dds" or ".png" at the end of a file name, in any case; nullopt for anything else.
std::optional<OutputKind> OutputKindOf(std::string_view path);
// "dds" or "png", as --to takes them.
std::optional<OutputKind> ParseOutputKind(std::string_view name);
// ".dds" or ".png".
std::string_view ExtensionOf(OutputKind kind);

}  // namespace tools
