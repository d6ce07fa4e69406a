// The kinds of file a command writes, named by extension (".dds") or by --to (dds). Every command
// writes DDS and PNG; only cook writes KTX2.
#pragma once

#include <optional>
#include <string_view>

namespace tools {

enum class OutputKind { kDds, kPng, kKtx2 };

// ".dds", ".png" or ".ktx2" at the end of a file name, in any case; nullopt for anything else.
std::optional<OutputKind> OutputKindOf(std::string_view path);
// "dds", "png" or "ktx2", as --to takes them.
std::optional<OutputKind> ParseOutputKind(std::string_view name);
// ".dds", ".png" or ".ktx2".
std::string_view ExtensionOf(OutputKind kind);

}  // namespace tools
