// SDL is loaded at run time: a process whose library path offers something that is not SDL falls
// back to the headless backend with its usual message, and the system's SDL gives real windows
// to a program that does not link SDL.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/support/temp_files.h"

namespace {

constexpr char kFallbackMessage[] = "plenvora: no display could be opened; running headless";

enum class Library { kNotALibrary, kWithoutSdlFunctions, kStartsButIncomplete, kSystem };

struct LoadCase {
  const char* name;
  Library library;
  const char* backend;  // the backend the probe reports
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

struct ProbeRun {
  int status;
  std::string out, err;
};

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SdlLoad : public testing::TestWithParam<LoadCase> {
 protected:
  // The folder put first on the library path, holding the case's libSDL2-2.0.so.0; empty for the system's.
  std::string LibraryFolder(Library library) const {
    switch (library) {
      case Library::kNotALibrary: {
        const std::filesystem::path folder = dir_ / "lib";
        std::filesystem::create_directories(folder);
        WriteFileBytes(folder / "libSDL2-2.0.so.0", Bytes{'n', 'o', 't', ' ', 'E', 'L', 'F', '\n'});
        return folder.string();
      }
      case Library::kWithoutSdlFunctions: return PLENVORA_FAKE_SDL_BARE_DIR;
      case Library::kStartsButIncomplete: return PLENVORA_FAKE_SDL_STARTS_DIR;
      case Library::kSystem: return "";
    }
    return "";
  }

  // Runs the probe with PLENVORA_VIDEO=sdl, the X server's display when there is one, and the library folder.
  ProbeRun RunProbe(const std::string& libraryFolder) const {
    const char* display = std::getenv("PLENVORA_XVFB_DISPLAY");
    std::string command =
        display ? std::string("env -u WAYLAND_DISPLAY DISPLAY='") + display + "'" : "env -u WAYLAND_DISPLAY -u DISPLAY";
    command += " PLENVORA_VIDEO=sdl SDL_RENDER_DRIVER=software";
    if (!libraryFolder.empty()) command += " LD_LIBRARY_PATH='" + libraryFolder + "'";
    command += std::string(" '") + PLENVORA_SDL_LOAD_PROBE + "' >'" + (dir_ / "stdout").string() + "' 2>'" +
               (dir_ / "stderr").string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(dir_ / "stdout"), ReadText(dir_ / "stderr")};
  }

  TempFolder folder_;
  const std::filesystem::path& dir_ = folder_.Path();
};

TEST_P(SdlLoad, PicksTheBackendTheLibraryAllows) {
  const LoadCase& c = GetParam();
  if (c.library == Library::kSystem && !std::getenv("PLENVORA_XVFB_DISPLAY"))
    GTEST_SKIP() << "no X server for window tests (./dev test starts one)";
  const ProbeRun run = RunProbe(LibraryFolder(c.library));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(c.backend) + "\n");
  const bool fellBack = std::string_view(c.backend) == "headless";
  EXPECT_EQ(run.err.find(kFallbackMessage) != std::string::npos, fellBack) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Libraries, SdlLoad,
                         testing::Values(LoadCase{"NotALibrary", Library::kNotALibrary, "headless"},
                                         LoadCase{"WithoutSdlFunctions", Library::kWithoutSdlFunctions, "headless"},
                                         LoadCase{"StartsButIncomplete", Library::kStartsButIncomplete, "headless"},
                                         LoadCase{"SystemLibraryOnTheXServer", Library::kSystem, "sdl"}),
                         [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

}  // namespace
