/*
 * Each path is built once from the generated header's macros, then returned by reference.
 */
#include "tests/support/test_paths.h"

#include "test_paths_of_this_build.h"

const std::string& SourceFolder() {
  static const std::string folder = PLENVORA_SOURCE_DIR;
  return folder;
}

const std::string& TexToolPath() {
  static const std::string path = PLENVORA_TEX;
  return path;
}
