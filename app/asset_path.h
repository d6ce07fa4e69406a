// Where the demo's files are found: the current folder first (the program's own habit, and how
// it runs in the source tree), then the program's folder, then the installed data folder given
// relative to the program's folder (../share/plenvora for a standard install).
#pragma once

#include <filesystem>
#include <string>

namespace app {

// The first of currentFolder/name, programFolder/name and programFolder/dataFromProgram/name that
// exists, as a path the loader can open: the bare name when it is in the current folder (so that
// case behaves as it always did), otherwise the full path. The bare name when none exists, so
// the load reports the missing file as before.
std::string FindAsset(const std::string& name, const std::filesystem::path& programFolder,
                      const std::filesystem::path& dataFromProgram);

// FindAsset for this process: the program's folder from /proc/self/exe and the data folder
// fixed when the program was configured for installation.
std::string FindProgramAsset(const std::string& name);

}  // namespace app
