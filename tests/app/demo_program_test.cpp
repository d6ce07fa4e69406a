// The real program, run as the user would: headless with scripted answers (and once more
// with the SDL window under Xvfb), checked by its exit code, its boxes and its screenshot.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo_animation.h"
#include "tests/support/temp_files.h"
#include "tests/support/test_paths.h"

// The process environment, which is copied into each child's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const char* name) { return TempPath(name); }

struct Outcome {
  // Stays -1 when the program cannot be started.
  int exitCode = -1;
  std::string errors;  // what the program wrote to stderr (scripted boxes are echoed there)
};

// Runs the program (the build's, unless another copy is named) in `folder` with the settings added
// to (or, when empty, removed from) this process's environment.
Outcome RunDemo(const fs::path& folder, const std::map<std::string, std::string>& settings,
                std::string program = PLENVORA_DEMO_BINARY) {
  // The parent's environment as a map. Settings then override by name, and an empty value removes
  // the name, so the child sees, for example, no PLENVORA_DEVICE at all.
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    // Entries without '=' are dropped.
    if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : settings) {
    if (value.empty()) {
      env.erase(name);
    } else {
      env[name] = value;
    }
  }
  // pairs owns the strings that envp points into; they must stay unchanged until posix_spawn has
  // used them.
  std::vector<std::string> pairs;
  for (const auto& [name, value] : env) pairs.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& pair : pairs) envp.push_back(pair.data());
  envp.push_back(nullptr);

  const fs::path errorsFile = Scratch("demo_stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stderr (descriptor 2) goes to a file truncated on each run, so errors hold only
  // this run's output.
  posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child starts in folder, so relative paths such as logo.jpg resolve there; this action is a
  // glibc extension.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  Outcome outcome;
  // posix_spawn takes program as a path and does not search PATH.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return outcome;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal is reported as 128 plus the signal number, as shells do, so it cannot look
  // like a clean exit.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(errorsFile);
  std::stringstream text;
  text << in.rdbuf();
  outcome.errors = text.str();
  return outcome;
}

struct Screenshot {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes per pixel
  // Packs the pixel at (x, y) into 0xRRGGBB, the form kBackground and the marker colours use.
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3];
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
  }
};

Screenshot ReadScreenshot(const fs::path& path) {
  Screenshot shot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // libpng's simplified API: begin reads the header, the format is then set to plain RGB so that
  // finish converts any other layout, and a row stride of 0 means tightly packed rows.
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "no screenshot at " << path;
    return shot;
  }
  image.format = PNG_FORMAT_RGB;
  shot.width = image.width;
  shot.height = image.height;
  // PNG_IMAGE_SIZE gives the byte count for the chosen format and size.
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_NE(png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr), 0);
  return shot;
}

const fs::path kAssets = fs::path(SourceFolder()) / "assets";
constexpr std::uint32_t kBackground = 0xCEEDCD;  // 0xFFCEEDCD in the X8R8G8B8 back buffer

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// True when each of the three channels differs by at most tolerance.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  }
  return true;
}

// Where a point of the logo (in its own pixels) lands after `frames` frames: scaled about the
// logo's centre, turned counter-clockwise, the centre on (400, 300), half a pixel up and left.
struct ScreenPoint {
  double x, y;
};
// Example: at 0 frames the rotation is 0 and the scale 1, so the red marker at (48, 48) is 80
// pixels left of and above the centre and lands at (319.5, 219.5).
ScreenPoint Place(double u, double v, int frames) {
  float rotation = 0.0f;
  sprite::Vec2 scale{1.0f, 1.0f};
  bool growing = true;
  for (int i = 0; i < frames; ++i) {
    rotation = app::AdvanceRotation(rotation);
    app::AdvanceScale(scale, growing);
  }
  // Offsets are taken from (128, 128) and scaled per axis, as the sprite scales about its centre.
  const double dx = (u - 128.0) * scale.x, dy = (v - 128.0) * scale.y;
  const double c = std::cos(rotation), s = std::sin(rotation);
  // With y pointing down, x = dx*c + dy*s and y = -dx*s + dy*c turn the point counter-clockwise on
  // screen.
  return {400.0 + dx * c + dy * s - 0.5, 300.0 - dx * s + dy * c - 0.5};
}

// The logo's markers (see assets/make_logo.py) and its centre are where the frame count puts
// them, and the corners show the background.
void ExpectLogoAfter(const Screenshot& shot, int frames) {
  ASSERT_GT(shot.width, 700u);
  ASSERT_GT(shot.height, 500u);
  // All four corners must show the background, whatever the frame count.
  for (auto [x, y] : {std::pair{0, 0},
                      {int(shot.width) - 1, 0},
                      {0, int(shot.height) - 1},
                      {int(shot.width) - 1, int(shot.height) - 1}}) {
    EXPECT_EQ(shot.at(x, y), kBackground) << "corner " << x << "," << y;
  }
  struct Marker {
    const char* name;
    double u, v;
    std::uint32_t rgb;
  };
  for (const Marker& m :
       {Marker{"red", 48, 48, 0xDC1E1E}, Marker{"yellow", 208, 208, 0xF0DC28}, Marker{"tile", 30, 226, 0x1C3070}}) {
    const ScreenPoint p = Place(m.u, m.v, frames);
    // The rounded point must lie inside the image; the bound is one less than the size because
    // lround may round up.
    ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < shot.width - 1 && p.y < shot.height - 1) << m.name << " off screen";
    const std::uint32_t got = shot.at(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    EXPECT_TRUE(Near(got, m.rgb, 24)) << m.name << " marker at " << p.x << "," << p.y << ": " << std::hex << got;
  }
  // Turned the other way, the red marker's place shows no red.
  const ScreenPoint mirrored = Place(48, 208, frames);
  // This point is truncated rather than rounded, so the bound is the size itself.
  ASSERT_TRUE(mirrored.x >= 0 && mirrored.y >= 0 && mirrored.x < shot.width && mirrored.y < shot.height);
  // The tolerance here is 60, looser than the markers' 24, so only a colour close to the red fails
  // the check.
  EXPECT_FALSE(Near(shot.at(int(mirrored.x), int(mirrored.y)), 0xDC1E1E, 60));
}

class DemoProgram : public testing::Test {
 protected:
  fs::path Shot(const char* name) { return Scratch(name); }
};

TEST_F(DemoProgram, HeadlessRunShowsTheTurningLogo) {
  constexpr int kFrames = 20;
  const fs::path shot = Shot("demo_headless.png");
  fs::remove(shot);
  // PLENVORA_DEVICE set to empty is removed from the child's environment, so the run uses its
  // default device whatever this process has set.
  const Outcome run = RunDemo(kAssets, {{"PLENVORA_VIDEO", "headless"},
                                        {"PLENVORA_ANSWER", "no"},
                                        {"PLENVORA_FRAMES", std::to_string(kFrames)},
                                        {"PLENVORA_SCREENSHOT", shot.string()},
                                        {"PLENVORA_DEVICE", ""}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // Scripted boxes are echoed to stderr as "[caption] text"; the caption's accented letter appears
  // here as UTF-8 bytes.
  EXPECT_NE(run.errors.find("[Modo de Ejecuci\xC3\xB3n] Desea ejecutar en Pantalla Completa?"), std::string::npos)
      << run.errors;
  ExpectLogoAfter(ReadScreenshot(shot), kFrames);
}

TEST_F(DemoProgram, SdlWindowUnderXvfbShowsTheSameFrame) {
  const char* display = std::getenv("PLENVORA_XVFB_DISPLAY");
  // Runs only against a private X server named by PLENVORA_XVFB_DISPLAY; an unset or empty name
  // skips the test.
  if (!display || !*display) GTEST_SKIP() << "no private X server (PLENVORA_XVFB_DISPLAY unset)";
  constexpr int kFrames = 30;
  const fs::path shot = Shot("demo_sdl.png");
  fs::remove(shot);
  const Outcome run =
      RunDemo(kAssets, {{"PLENVORA_VIDEO", "sdl"},
                        {"DISPLAY", display},
                        {"PLENVORA_ANSWER", "no"},
                        {"PLENVORA_FRAMES", std::to_string(kFrames)},
                        {"PLENVORA_SCREENSHOT", shot.string()},
                        {"PLENVORA_DEVICE", ""},
                        {"LSAN_OPTIONS", "suppressions=" + SourceFolder() + "/tests/app/third_party_leaks.supp"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  ExpectLogoAfter(ReadScreenshot(shot), kFrames);
}

struct ExitCase {
  const char* name;
  const char* answer;  // empty: unset, so no box can be made
  int exitCode;
  const char* echoed;  // a box the run must have shown, UTF-8
};
std::ostream& operator<<(std::ostream& out, const ExitCase& c) { return out << c.name; }

class DemoProgramExit : public DemoProgram, public testing::WithParamInterface<ExitCase> {};

// Exit codes by answer: cancel gives 5 and echoes its abort box, an unset answer gives 10, and
// "no" gives 0.
TEST_P(DemoProgramExit, EndsWithTheCodeOfTheAnswer) {
  const ExitCase& c = GetParam();
  const Outcome run = RunDemo(kAssets, {{"PLENVORA_VIDEO", "headless"},
                                        {"PLENVORA_ANSWER", c.answer},
                                        {"PLENVORA_FRAMES", "3"},
                                        {"PLENVORA_SCREENSHOT", ""}});
  EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
  // An empty echoed string skips the stderr check.
  if (*c.echoed) {
    EXPECT_NE(run.errors.find(c.echoed), std::string::npos) << run.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, DemoProgramExit,
                         testing::Values(ExitCase{"cancel", "cancel", 5, "[Abortar] Ejecuci\xC3\xB3n Abortada"},
                                         ExitCase{"no_box", "", 10, ""}, ExitCase{"windowed", "no", 0, ""}),
                         [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// The README's headless example, as it stands there, run from the root of the source tree: the
// logo is found next to the program in the build tree, and the frame is the one a run in the
// logo's own folder shows (at 120 frames the logo has grown over most of the screen).
TEST_F(DemoProgram, ReadmeHeadlessExampleShowsTheLogoFromTheSourceRoot) {
  std::ifstream readme(SourceFolder() + "/README.md");
  std::string line;
  // Stops at the first line that starts with the headless example; the empty body just reads on.
  // If no line matches, the check below fails.
  while (std::getline(readme, line) && !line.starts_with("PLENVORA_VIDEO=headless")) {
  }
  ASSERT_TRUE(line.ends_with(" build/bin/plenvora")) << "the README's example: " << line;
  // PLENVORA_DEVICE is removed, as in the other runs, unless the README sets it.
  std::map<std::string, std::string> settings = {{"PLENVORA_DEVICE", ""}};
  // Drops the program path and splits the rest into NAME=VALUE words; a word without '=' fails the
  // test.
  std::istringstream words(line.substr(0, line.size() - std::string(" build/bin/plenvora").size()));
  for (std::string word; words >> word;) {
    const std::size_t equals = word.find('=');
    ASSERT_NE(equals, std::string::npos) << word;
    settings[word.substr(0, equals)] = word.substr(equals + 1);
  }
  std::vector<Screenshot> shots;
  // The same settings run from the source root and from assets/. The screenshot is removed before
  // each run, so a stale file cannot pass for a new one.
  for (const fs::path& folder : {fs::path(SourceFolder()), kAssets}) {
    const fs::path shot = Shot("demo_readme.png");
    fs::remove(shot);
    settings["PLENVORA_SCREENSHOT"] = shot.string();  // the README's /tmp/shot.png, kept apart per test run
    const Outcome run = RunDemo(folder, settings);
    EXPECT_EQ(run.exitCode, 0) << folder << ": " << run.errors;
    shots.push_back(ReadScreenshot(shot));
  }
  ASSERT_FALSE(shots[0].rgb.empty());
  // Byte-equal frames show that the run from the source root found a logo giving exactly the frame
  // of the run in assets/.
  EXPECT_TRUE(shots[0].rgb == shots[1].rgb) << "the frame from the source root differs from the one in assets/";
  std::size_t background = 0;
  for (std::uint32_t y = 0; y < shots[0].height; ++y)
    for (std::uint32_t x = 0; x < shots[0].width; ++x) background += shots[0].at(int(x), int(y)) == kBackground;
  // Fewer than half the pixels may be background, since the logo must cover most of the screen at
  // this frame count.
  EXPECT_LT(background, std::size_t{shots[0].width} * shots[0].height / 2) << "the logo is missing";
}

TEST_F(DemoProgram, MissingLogoShowsOnlyTheBackground) {
  // An empty scratch folder; any logo.jpg left there by an earlier run is removed.
  const fs::path folder = Scratch("demo_without_logo");
  fs::create_directories(folder);
  fs::remove(folder / "logo.jpg");
  // A copy of the program with no logo beside it or in its data folder.
  const fs::path lone = Scratch("demo_lone_program");
  fs::create_directories(lone);
  // A copy of the program in its own folder, so neither the program's folder nor its relative data
  // folder holds a logo.
  fs::copy_file(PLENVORA_DEMO_BINARY, lone / "plenvora", fs::copy_options::overwrite_existing);
  const fs::path shot = Shot("demo_no_logo.png");
  fs::remove(shot);
  const Outcome run = RunDemo(folder, {{"PLENVORA_VIDEO", "headless"},
                                       {"PLENVORA_ANSWER", "no"},
                                       {"PLENVORA_FRAMES", "5"},
                                       {"PLENVORA_SCREENSHOT", shot.string()},
                                       {"PLENVORA_DEVICE", ""}},
                             (lone / "plenvora").string());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // A missing logo raises nothing, so no exception box is echoed.
  EXPECT_EQ(run.errors.find("Exception"), std::string::npos) << "nothing is raised: " << run.errors;
  const Screenshot image = ReadScreenshot(shot);
  ASSERT_FALSE(image.rgb.empty());
  // Samples every seventh pixel in both directions; each sample must be exactly the background.
  for (std::uint32_t y = 0; y < image.height; y += 7) {
    for (std::uint32_t x = 0; x < image.width; x += 7) {
      ASSERT_EQ(image.at(int(x), int(y)), kBackground) << x << "," << y;
    }
  }
}

struct ErrorBoxCase {
  const char* name;
  const char* answer;
  const char* device;
  const char* logoContents;  // null: the real logo
  const char* message;       // the box's text, UTF-8
};
std::ostream& operator<<(std::ostream& out, const ErrorBoxCase& c) { return out << c.name; }

class DemoProgramErrorBox : public DemoProgram, public testing::WithParamInterface<ErrorBoxCase> {};

TEST_P(DemoProgramErrorBox, ReportsTheErrorAndEndsNormally) {
  const ErrorBoxCase& c = GetParam();
  fs::path folder = kAssets;
  // When logoContents is given, the run moves to a scratch folder whose logo.jpg holds those bytes
  // instead of an image.
  if (c.logoContents) {
    folder = Scratch("demo_bad_logo");
    fs::create_directories(folder);
    std::ofstream(folder / "logo.jpg", std::ios::trunc) << c.logoContents;
  }
  const Outcome run = RunDemo(folder, {{"PLENVORA_VIDEO", "headless"},
                                       {"PLENVORA_ANSWER", c.answer},
                                       {"PLENVORA_DEVICE", c.device},
                                       {"PLENVORA_FRAMES", "3"},
                                       {"PLENVORA_SCREENSHOT", ""}});
  // The program still ends with 0 after showing the error box.
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find(std::string("[An Exception has Occurred!!!] ") + c.message), std::string::npos)
      << run.errors;
}

// The two cases: a full-screen answer on a device profile with no 16-bit mode, and a logo file
// that is not an image.
INSTANTIATE_TEST_SUITE_P(
    Failures, DemoProgramErrorBox,
    testing::Values(ErrorBoxCase{"no_full_screen_mode", "yes", "no-16bit-fullscreen", nullptr,
                                 "<CD3DBaseApp::GetGraphMode(void)>\nNo se pudo encontrar un modo de video adecuado."},
                    ErrorBoxCase{"logo_not_an_image", "no", "", "these bytes are no picture",
                                 "<CD3DSprite::LoadFromImage Error>\nThe data is invalid."}),
    [](const testing::TestParamInfo<ErrorBoxCase>& info) { return std::string(info.param.name); });

}  // namespace
