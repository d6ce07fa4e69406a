// "-f list" of convert and cook: the format names the command takes, one a line, each row's BCn
// name on the line after it ("BC1 = DXT1"), for people and for the shell's completion.
#pragma once

#include <span>

#include "pixel/format_table.h"

namespace tools {

// Prints the names of the rows for which `offered` holds; returns the exit status (0).
int PrintFormatList(std::span<const pixel::FormatDesc> rows, bool (*offered)(const pixel::FormatDesc& row));

}  // namespace tools
