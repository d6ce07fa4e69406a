// plenvora-tex run as a user runs it (arguments in; exit status, stdout and stderr out), in a
// fresh folder per test.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/image_bytes.h"
#include "tests/support/temp_files.h"
#include "tests/support/test_paths.h"

struct ToolRun {
  int status;
  std::string out, err;
};

inline std::string ReadText(const std::filesystem::path& path) {
  const Bytes bytes = ReadFileBytes(path.string());
  return std::string(bytes.begin(), bytes.end());
}

class TexTool : public testing::Test {
 protected:
  struct RunWith {
    std::string wrapper;         // a command the tool runs under ("setpriv ..."), as shell words
    std::string standardOutput;  // a file standard output goes to instead of the captured one
  };

  // Runs the tool with the arguments (each passed single-quoted to the shell).
  ToolRun Run(const std::vector<std::string>& args, const RunWith& with = {}) const {
    std::string command = with.wrapper + " '" + TexToolPath() + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    const std::string out = with.standardOutput.empty() ? (dir_ / "stdout").string() : with.standardOutput;
    command += " >'" + out + "' 2>'" + (dir_ / "stderr").string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, with.standardOutput.empty() ? ReadText(dir_ / "stdout") : "",
            ReadText(dir_ / "stderr")};
  }

  TempFolder folder_;
  const std::filesystem::path& dir_ = folder_.Path();
};
