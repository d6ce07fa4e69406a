// Atomic output files: short temporary names, the modes a written file gets, refusals that leave
// nothing behind, files written in pieces, and the removal of temporaries when the process is told to stop.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "imageio/output_file.h"
#include "tests/support/image_bytes.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

class OutputFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plenvora-output-file-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

const Bytes kContent = {'t', 'e', 'x', 't', 'u', 'r', 'e'};

// The longest name the folder takes: a temporary made by adding to it would be refused.
TEST_F(OutputFile, TheLongestLegalNameIsWritten) {
  const long nameMax = pathconf(dir_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(nameMax, 16);
  const std::string name(static_cast<std::size_t>(nameMax) - 4, 'n');
  const fs::path path = dir_ / (name + ".dds");
  EXPECT_EQ(imageio::WriteFileAtomically(path.string(), kContent), "");
  EXPECT_EQ(ReadFileBytes(path.string()), kContent);
  EXPECT_EQ(Names(), std::vector<std::string>{name + ".dds"});
}

struct ModeCase {
  const char* name;
  mode_t umask;
  int existingMode;  // -1: no file yet
  mode_t expected;
};

class OutputFileMode : public OutputFile, public testing::WithParamInterface<ModeCase> {};

TEST_P(OutputFileMode, NewFilesFollowTheUmaskReplacedOnesKeepTheirMode) {
  const ModeCase& c = GetParam();
  const fs::path path = dir_ / "out.dds";
  if (c.existingMode >= 0) {
    std::ofstream(path) << "old";
    ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.existingMode)), 0);
  }
  const mode_t previous = umask(c.umask);
  const std::string error = imageio::WriteFileAtomically(path.string(), kContent);
  umask(previous);
  ASSERT_EQ(error, "");
  struct stat written;
  ASSERT_EQ(stat(path.c_str(), &written), 0);
  EXPECT_EQ(written.st_mode & 07777, c.expected);
  EXPECT_EQ(ReadFileBytes(path.string()), kContent);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileMode,
                         testing::Values(ModeCase{"NewUnderUmask022", 022, -1, 0644},
                                         ModeCase{"NewUnderUmask077", 077, -1, 0600},
                                         ModeCase{"NewUnderUmask0", 0, -1, 0666},
                                         ModeCase{"ReplacedPrivateFile", 022, 0600, 0600},
                                         ModeCase{"ReplacedExecutableFile", 077, 0755, 0755},
                                         ModeCase{"ReplacedReadOnlyFile", 022, 0444, 0444}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  std::string path;  // inside the test folder
  const char* sentence;
};

class OutputFileRefusal : public OutputFile, public testing::WithParamInterface<RefusalCase> {};

TEST_P(OutputFileRefusal, NothingIsLeftAndTheFailureIsIo) {
  const RefusalCase& c = GetParam();
  fs::create_directories(dir_ / "folder");
  base::ClearFailure();
  EXPECT_EQ(imageio::WriteFileAtomically((dir_ / c.path).string(), kContent), c.sentence);
  EXPECT_EQ(base::LastFailure().kind, base::FailureKind::Io);
  EXPECT_STREQ(base::LastFailure().reason, c.sentence);
  EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileRefusal,
                         testing::Values(RefusalCase{"MissingFolder", "missing/out.dds", "No such file or directory"},
                                         RefusalCase{"OutputIsAFolder", "folder", "Is a directory"},
                                         RefusalCase{"NameTooLong", std::string(300, 'n') + ".dds",
                                                     "File name too long"}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A file written in pieces is their concatenation, and appears only at Commit; a file given up
// before (the object destroyed, or a piece refused) leaves nothing, and no call succeeds after a
// failure.
TEST_F(OutputFile, PiecesAppearOnlyWhenCommitted) {
  const fs::path path = dir_ / "out.dds";
  {
    imageio::AtomicFile file;
    ASSERT_EQ(file.Open(path.string()), "");
    ASSERT_EQ(file.Append(Text("head")), "");
    ASSERT_EQ(file.Append({}), "");
    ASSERT_EQ(file.Append(kContent), "");
    EXPECT_LE(Names().size(), 1u);  // nothing, or the temporary alone where files cannot be made unnamed
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(file.Commit(), "");
  }
  Bytes expected = Text("head");
  Append(expected, kContent);
  EXPECT_EQ(ReadFileBytes(path.string()), expected);

  const fs::path abandoned = dir_ / "abandoned.dds";
  {
    imageio::AtomicFile file;
    ASSERT_EQ(file.Open(abandoned.string()), "");
    ASSERT_EQ(file.Append(kContent), "");
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.dds"});

  imageio::AtomicFile refused;
  EXPECT_EQ(refused.Open((dir_ / "missing" / "x.dds").string()), "No such file or directory");
  EXPECT_EQ(refused.Append(kContent), "No such file or directory");
  EXPECT_EQ(refused.Commit(), "No such file or directory");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.dds"});
}

// Outputs that are not regular files are written through, never replaced: a device node (as root,
// replacing /dev/null would break it for every process), a FIFO, links to either. A link to a
// regular file keeps the link and has its target replaced; a link to a missing file creates it.
struct SpecialCase {
  const char* name;
  std::function<bool(const fs::path& dir)> make;  // makes dir/out; false: not possible here
  fs::file_type outType;                           // what dir/out is afterwards (not followed)
  const char* readBack;                            // where the content is found, or "" for nowhere
};

void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.name; }

class SpecialOutput : public OutputFile, public testing::WithParamInterface<SpecialCase> {};

bool MakeNullNode(const fs::path& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

TEST_P(SpecialOutput, WrittenThroughNeverReplaced) {
  const SpecialCase& c = GetParam();
  if (!c.make(dir_)) GTEST_SKIP() << "cannot make the node here (needs root)";
  const fs::path out = dir_ / "out";
  std::vector<std::string> before = Names();
  FifoReader reader(out);
  EXPECT_EQ(imageio::WriteFileAtomically(out.string(), kContent), "");
  EXPECT_EQ(fs::symlink_status(out).type(), c.outType);
  if (reader.Open()) {
    EXPECT_EQ(reader.Drain(), kContent);
  }
  if (*c.readBack) {
    EXPECT_EQ(ReadFileBytes((dir_ / c.readBack).string()), kContent);
  }
  std::vector<std::string> after = Names();
  if (*c.readBack) std::erase(after, std::string(c.readBack));
  std::erase(before, std::string(c.readBack));
  EXPECT_EQ(after, before) << "a temporary or another file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialOutput,
    testing::Values(
        SpecialCase{"DeviceNode", [](const fs::path& d) { return MakeNullNode(d / "out"); }, fs::file_type::character,
                    ""},
        SpecialCase{"LinkToDevNull",
                    [](const fs::path& d) {
                      fs::create_symlink("/dev/null", d / "out");
                      return true;
                    },
                    fs::file_type::symlink, ""},
        SpecialCase{"Fifo", [](const fs::path& d) { return mkfifo((d / "out").c_str(), 0600) == 0; },
                    fs::file_type::fifo, ""},
        SpecialCase{"LinkToFifo",
                    [](const fs::path& d) {
                      fs::create_symlink("pipe", d / "out");
                      return mkfifo((d / "pipe").c_str(), 0600) == 0;
                    },
                    fs::file_type::symlink, ""},
        SpecialCase{"LinkToFile",
                    [](const fs::path& d) {
                      WriteFileBytes((d / "target.dds").string(), Text("old content"));
                      fs::create_symlink("target.dds", d / "out");
                      return true;
                    },
                    fs::file_type::symlink, "target.dds"},
        SpecialCase{"LinkToMissingFile",
                    [](const fs::path& d) {
                      fs::create_symlink("new.dds", d / "out");
                      return true;
                    },
                    fs::file_type::symlink, "new.dds"}),
    [](const testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.name); });

// A process killed while it writes leaves nothing behind where the file system can make a file
// without a name: no temporary exists before the file is complete.
TEST_F(OutputFile, AKillDuringTheWriteLeavesNothing) {
  const int probe = open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system makes no unnamed files; the temporary is named at once";
  close(probe);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    imageio::AtomicFile file;
    if (file.Open((dir_ / "out.dds").string()).empty() && file.Append(kContent).empty()) raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not write";
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

// Once a stopping process has removed the temporaries, no write can leave a new one behind.
TEST_F(OutputFile, NoWriteAfterTheTemporariesAreRemoved) {
  const fs::path path = dir_ / "out.dds";
  EXPECT_EXIT(
      {
        imageio::RemovePendingTemporaries();
        const bool refused = !imageio::WriteFileAtomically(path.string(), kContent).empty();
        std::exit(refused && fs::is_empty(path.parent_path()) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
