/*
 * Resolves a data file name by trying the current folder, then the program's folder, then the data
 * folder below it, and falls back to the bare name.
 */
#include "app/asset_path.h"

#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& path) {
  std::error_code error;
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  return fs::is_regular_file(path, error);
}

}  // namespace

std::string FindAsset(const std::string& name, const fs::path& programFolder, const fs::path& dataFromProgram) {
  if (IsFile(name)) return name;
  if (programFolder.empty()) return name;
  for (const fs::path& candidate : {programFolder / name, programFolder / dataFromProgram / name})
    if (IsFile(candidate)) return candidate.lexically_normal().string();
  return name;
}

std::string FindProgramAsset(const std::string& name) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return FindAsset(name, error ? fs::path() : program.parent_path(), PLENVORA_DATA_FROM_PROGRAM);
}

}  // namespace app
