/*
 * Prints each offered row's name on its own line, then one line for each alias of that name, and
 * reports success.
 */
#include "tools/format_list.h"

#include <cstdio>
#include <string>

#include "pixel/format_names.h"
#include "tools/tex_command.h"

namespace tools {

int PrintFormatList(std::span<const pixel::FormatDesc> rows, bool (*offered)(const pixel::FormatDesc& row)) {
  for (const pixel::FormatDesc& row : rows) {
    if (!offered(row)) continue;
    std::printf("%s\n", std::string(row.name).c_str());
    // Aliases are matched on the row's exact name, so a row with two aliases prints two lines
    // after its name.
    for (const pixel::FormatAlias& alias : pixel::kFormatAliases)
      if (alias.name == row.name)
        std::printf("%s = %s\n", std::string(alias.alias).c_str(), std::string(row.name).c_str());
  }
  return kExitOk;
}

}  // namespace tools
