/*
 * Maps output kinds to their --to names and file extensions through the single table kKinds, so
 * the three lookups always agree.
 */
#include "tools/output_kind.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tools {

namespace {

struct KindName {
  std::string_view name;
  std::string_view extension;
  OutputKind kind;
};

constexpr KindName kKinds[] = {{"dds", ".dds", OutputKind::kDds}, {"png", ".png", OutputKind::kPng},
                             {"ktx2", ".ktx2", OutputKind::kKtx2}, {"astc", ".astc", OutputKind::kAstc}};

}  // namespace

std::optional<OutputKind> OutputKindOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // The last dot must lie in the final path component, so "out.d/file" has no extension. "file."
  // gives ".", which matches no row.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
  std::string extension(path.substr(dot));
  // Lower-cased byte by byte, so ".DDS" matches. ParseOutputKind compares --to names exactly, case
  // included.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const KindName& row : kKinds)
    if (row.extension == extension) return row.kind;
  return std::nullopt;
}

std::optional<OutputKind> ParseOutputKind(std::string_view name) {
  for (const KindName& row : kKinds)
    if (row.name == name) return row.kind;
  return std::nullopt;
}

std::string_view ExtensionOf(OutputKind kind) {
  for (const KindName& row : kKinds)
    if (row.kind == kind) return row.extension;
  // Reached only for a value outside the table's kinds.
  return {};
}

}  // namespace tools
