// The inputs of a batch command, expanded from its arguments: names as given, "@FILE" lists of
// names, standard input ("-"), and with -r the image files below a folder, each with its path
// below that folder so the output tree can mirror it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/result_messages.h"

namespace tools {

struct BatchInput {
  std::string path;      // as named or found; "-" for standard input
  std::string relative;  // found in a folder walk: the path below the folder ("env/grass.png"); else empty
};

// A folder a walk could not read, and why.
struct WalkFailure {
  std::string folder;
  ToolError error;
};

struct InputExpansion {
  std::vector<BatchInput> inputs;
  std::vector<WalkFailure> failures;  // folders a walk could not read
  bool fromListOrWalk = false;        // some argument named any number of inputs
  std::string problem;                // a usage problem or an unreadable list: nothing should run
  bool problemIsUsage = false;
};

// Expands the arguments in order. "@FILE" reads one name a line (empty lines skipped, a final
// carriage return dropped; "@-" reads the names from standard input); the names are taken as
// given, never expanded again. "-" is standard input and must be the only input. With
// `recursive` a folder is walked for files whose extension names an image format the readers
// know (.bmp .dib .dds .jpg .jpeg .png .ppm .tga, in any case), skipping hidden names (starting
// with '.') and the folder `outputFolder` (so a previous run's outputs are never inputs), without
// following links to folders; the files of each folder come in name order. Without `recursive`
// a folder is an input like any other (and fails as one).
InputExpansion ExpandInputs(std::span<const std::string_view> args, bool recursive, const std::string& outputFolder);

// True for a file name whose extension is one of the walk's image extensions.
bool HasImageExtension(std::string_view name);

}  // namespace tools
