// The tool under faults: a full file system, a read-only one, a standard output that cannot be
// written, and a batch told to stop; and the modes of the files it writes. Each ends with exit status 1 and one line
// (or 128 + the signal), and no partial or temporary file is left.
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "imageio/loaded_image.h"
#include "tests/support/image_bytes.h"
#include "tests/support/test_paths.h"
#include "tests/support/tool_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A tmpfs mounted for one test (root only) and unmounted after it.
class ScopedTmpfs {
 public:
  ScopedTmpfs(const fs::path& at, const std::string& options, unsigned long flags = 0) : at_(at) {
    fs::create_directories(at);
    mounted_ = mount("plenvora-test", at.c_str(), "tmpfs", flags, options.c_str()) == 0;
  }
  ~ScopedTmpfs() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// A binary PPM of noise, so nothing compresses it away.
Bytes NoisePpm(std::uint32_t side, std::uint32_t seed) {
  Bytes file = Text("P6\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n");
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < std::size_t{side} * side * 3; ++i) {
    state = state * 1664525u + 1013904223u;
    file.push_back(static_cast<std::uint8_t>(state >> 24));
  }
  return file;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

class ToolFaults : public TexTool {
 protected:
  std::string Input(const std::string& name, std::uint32_t side, std::uint32_t seed = 1) const {
    const std::string path = (dir_ / name).string();
    WriteFileBytes(path, NoisePpm(side, seed));
    return path;
  }
};

// 64 KiB cannot hold a 256 x 256 A8R8G8B8 chain (about 350 KiB): the write fails part way.
TEST_F(ToolFaults, FullFileSystem) {
  const ScopedTmpfs full(dir_ / "full", "size=64k");
  if (!full.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string input = Input("noise.ppm", 256);
  const std::string dds = (dir_ / "full" / "out.dds").string(), png = (dir_ / "full" / "out.png").string();
  const ToolRun convert = Run({"convert", input, "-o", dds, "-q", "-f", "A8R8G8B8"});
  EXPECT_EQ(convert.status, 1);
  EXPECT_EQ(convert.err, input + ": cannot write " + dds + ": No space left on device [I/O]\n");
  const ToolRun decode = Run({"decode", input, png});
  EXPECT_EQ(decode.status, 1);
  EXPECT_EQ(decode.err, png + ": No space left on device [I/O]\n");
  EXPECT_EQ(NamesIn(dir_ / "full"), std::vector<std::string>{});
}

TEST_F(ToolFaults, ReadOnlyFileSystem) {
  const ScopedTmpfs readOnly(dir_ / "ro", "size=1m", MS_RDONLY);
  if (!readOnly.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string input = Input("noise.ppm", 8);
  const std::string dds = (dir_ / "ro" / "out.dds").string(), nested = (dir_ / "ro" / "new" / "out.dds").string();
  const ToolRun convert = Run({"convert", input, "-o", dds, "-q"});
  EXPECT_EQ(convert.status, 1);
  EXPECT_EQ(convert.err, input + ": cannot write " + dds + ": Read-only file system [I/O]\n");
  const ToolRun folderMade = Run({"convert", input, "-o", nested, "-q"});
  EXPECT_EQ(folderMade.status, 1);
  EXPECT_NE(folderMade.err.find("Read-only file system [I/O]"), std::string::npos) << folderMade.err;
  EXPECT_EQ(std::count(folderMade.err.begin(), folderMade.err.end(), '\n'), 1) << folderMade.err;
  EXPECT_EQ(NamesIn(dir_ / "ro"), std::vector<std::string>{});
}

// Every command that prints, into a device that takes nothing.
class StandardOutputFull : public ToolFaults, public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(StandardOutputFull, ExitOneWithOneLine) {
  std::vector<std::string> args = GetParam();
  for (std::string& arg : args)
    if (arg == "IN") arg = FixturePath("ppm_raw.ppm");
  const ToolRun run = Run(args, {"", "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("No space left on device [I/O]"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Commands, StandardOutputFull,
                         testing::Values(std::vector<std::string>{"info", "IN"},
                                         std::vector<std::string>{"compare", "IN", "IN"},
                                         std::vector<std::string>{"decode", "IN", "-"},
                                         std::vector<std::string>{"convert", "IN", "-o", "-", "--to", "dds"},
                                         std::vector<std::string>{"--help"}));

// Standard error read by a program that has gone (`2>&1 | head -1`): the batch is not killed by
// SIGPIPE; every good input is written and the status says that some failed.
TEST_F(ToolFaults, StandardErrorClosedByItsReader) {
  fs::create_directory(dir_ / "in");
  for (int i = 0; i < 10; ++i) {
    const std::string name = "in/f" + std::to_string(i) + ".ppm";
    if (i % 3 == 0) {
      WriteFileBytes(dir_ / name, Text("P6\n4 4\n255\n"));  // cut short: one error line each
    } else {
      Input(name, 16, i);
    }
  }
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  close(pipeEnds[0]);  // the reader has gone
  const std::string tool = TexToolPath(), in = (dir_ / "in").string(), out = (dir_ / "out").string() + "/";
  std::vector<const char*> argv = {tool.c_str(), "convert", in.c_str(), "-r", "-o", out.c_str(), "-j", "2", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, const_cast<char**>(argv.data()), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  int raw = 0;
  ASSERT_EQ(waitpid(pid, &raw, 0), pid);
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  std::size_t written = 0;
  for (const auto& entry : fs::directory_iterator(out)) written += entry.path().extension() == ".dds";
  EXPECT_EQ(written, 6u);
}

// A batch told to stop: finished outputs stay whole, unfinished ones and every temporary go, and
// the exit status is 128 + the signal.
class StopDuringBatch : public ToolFaults, public testing::WithParamInterface<int> {};

TEST_P(StopDuringBatch, FinishedOutputsStayAndNothingElse) {
  constexpr int kFiles = 300;
  constexpr std::uint32_t kSide = 128;
  fs::create_directory(dir_ / "in");
  for (int i = 0; i < kFiles; ++i) Input("in/f" + std::to_string(1000 + i) + ".ppm", kSide, i);
  const fs::path out = dir_ / "out";
  const std::string tool = TexToolPath(), in = (dir_ / "in").string(), outArg = out.string() + "/",
                    err = (dir_ / "stderr").string();
  std::vector<const char*> argv = {tool.c_str(), "convert", in.c_str(), "-r", "-o",   outArg.c_str(),
                                   "-j",         "2",       "-q",       "-f", "DXT5", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, const_cast<char**>(argv.data()), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Signal once two outputs are finished, long before the batch is (a hang guard bounds the wait).
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  auto finished = [&] {
    int count = 0;
    if (fs::exists(out))
      for (const auto& entry : fs::directory_iterator(out)) count += entry.path().extension() == ".dds";
    return count;
  };
  while (finished() < 2 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(kill(pid, GetParam()), 0);
  int raw = 0;
  ASSERT_EQ(waitpid(pid, &raw, 0), pid);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 128 + GetParam());
  EXPECT_NE(ReadText(err).find("plenvora-tex: stopped by SIG"), std::string::npos) << ReadText(err);

  std::size_t fileBytes = 128;  // the header, then 16 bytes per 4 x 4 block of each level
  for (std::uint32_t side = kSide; side >= 1; side /= 2)
    fileBytes += 16 * std::size_t{(side + 3) / 4} * ((side + 3) / 4);
  std::size_t outputs = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(entry.path().extension(), ".dds") << name;  // no temporary left
    const Bytes dds = ReadFileBytes(entry.path().string());
    imageio::ImageInfo info;
    imageio::LoadedImage image;
    EXPECT_EQ(image.ReadImage(dds.data(), static_cast<std::uint32_t>(dds.size()), &info), S_OK) << name;
    EXPECT_EQ(info.mipLevels, 8u) << name;
    EXPECT_EQ(dds.size(), fileBytes) << name;
    ++outputs;
  }
  EXPECT_GE(outputs, 2u);
  EXPECT_LT(outputs, std::size_t{kFiles});
}

INSTANTIATE_TEST_SUITE_P(Signals, StopDuringBatch, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// The modes of what convert writes: a new file gets 0666 less the umask, a replaced file keeps
// its mode whatever the umask.
struct ModeCase {
  const char* name;
  const char* umask;
  int existingMode;  // -1: no file yet
  fs::perms expected;
};

class WrittenFileModes : public ToolFaults, public testing::WithParamInterface<ModeCase> {};

TEST_P(WrittenFileModes, UmaskForNewFilesModeKeptForReplacedOnes) {
  const ModeCase& c = GetParam();
  const std::string input = Input("in.ppm", 4), output = (dir_ / "out.dds").string();
  if (c.existingMode >= 0) {
    WriteFileBytes(output, Text("old"));
    fs::permissions(output, static_cast<fs::perms>(c.existingMode));
  }
  const ToolRun run = Run({"convert", input, "-o", output, "-q"}, {std::string("umask ") + c.umask + ";", ""});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::status(output).permissions(), c.expected);
  EXPECT_NE(ReadFileBytes(output), Text("old"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenFileModes,
                         testing::Values(ModeCase{"NewUnder022", "022", -1, static_cast<fs::perms>(0644)},
                                         ModeCase{"NewUnder077", "077", -1, static_cast<fs::perms>(0600)},
                                         ModeCase{"NewUnder002", "002", -1, static_cast<fs::perms>(0664)},
                                         ModeCase{"ReplacedKeeps0600", "022", 0600, static_cast<fs::perms>(0600)},
                                         ModeCase{"ReplacedKeeps0664", "077", 0664, static_cast<fs::perms>(0664)}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

}  // namespace
