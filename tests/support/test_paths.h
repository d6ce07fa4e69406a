// Where the tests find the source tree and this build's plenvora-tex. The paths live in one small
// object built from a header the build generates, so no other test object holds a path of the
// tree: a clone elsewhere compiles the same test objects, which a compiler cache then reuses.
#pragma once

#include <string>

const std::string& SourceFolder();  // the root of the source tree
const std::string& TexToolPath();   // this build's plenvora-tex
