// plenvora-tex run as a user runs it (arguments in; exit status, stdout and stderr out), in a
// fresh folder per test.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/imageio/image_bytes.h"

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
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("plenvora-tex-test-" + std::to_string(getpid()) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the tool with the arguments (each passed single-quoted to the shell).
  ToolRun Run(const std::vector<std::string>& args) const {
    std::string command = std::string("'") + PLENVORA_TEX + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >'" + (dir_ / "stdout").string() + "' 2>'" + (dir_ / "stderr").string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(dir_ / "stdout"), ReadText(dir_ / "stderr")};
  }

  std::filesystem::path dir_;
};
