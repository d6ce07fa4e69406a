// Format names as people type them: in any case, with the BCn names of the block formats, and the
// nearest name offered for a mistyped one. FormatFromName (format_table.h) stays exact for the
// legacy API; these serve the tool's commands, each over the rows it can write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pixel/format_table.h"

namespace pixel {

struct FormatAlias {
  std::string_view alias;
  std::string_view name;  // the row's table name
};

// The BCn names of the block formats (DXT2 and DXT4, premultiplied, have none).
inline constexpr FormatAlias kFormatAliases[] = {
    {"BC1", "DXT1"}, {"BC2", "DXT3"}, {"BC3", "DXT5"}, {"BC4", "ATI1"}, {"BC5", "ATI2"}};

// The 29 legacy rows, the ones the texture loader knows.
std::span<const FormatDesc> LegacyFormats();
// Every row: the legacy rows and the pipeline's after them.
std::span<const FormatDesc> AllFormats();

// The code of the row among `rows` whose table name, or an alias of it, equals `name` ignoring
// ASCII case; nullopt when none does.
std::optional<std::uint32_t> FindFormatByName(std::string_view name, std::span<const FormatDesc> rows);

// The name or alias among `rows` that `name` is closest to (fewest single-letter insertions,
// deletions and changes, ignoring case; the first in table order among equals), when at most
// half of `name`'s letters would have to change; empty otherwise.
std::string_view NearestFormatName(std::string_view name, std::span<const FormatDesc> rows);

}  // namespace pixel
