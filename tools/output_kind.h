// The kinds of file a command writes, named by extension (".dds") or by --to (dds). Every command
// writes DDS and PNG; only cook writes KTX2 and the plain .astc file.
#pragma once

#include <optional>
#include <string_view>

namespace tools {

enum class OutputKind { kDds, kPng, kKtx2, kAstc };

// ".dds", ".png", ".ktx2" or ".astc" at the end of a file name, in any case; nullopt for anything else.
std::optional<OutputKind> OutputKindOf(std::string_view path);
// "dds", "png", "ktx2" or "astc", as --to takes them.
std::optional<OutputKind> ParseOutputKind(std::string_view name);
// ".dds", ".png", ".ktx2" or ".astc".
std::string_view ExtensionOf(OutputKind kind);

}  // namespace tools
