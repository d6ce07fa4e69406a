// Where the demo finds logo.jpg: the current folder, the program's folder, then the data folder
// relative to the program's folder; a folder of that name is no file.
#include "app/asset_path.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

// One search layout: which of the three folders hold logo.jpg, whether the current folder holds a
// directory of that name, and which result FindAsset must give.
struct AssetCase {
  const char* name;
  bool inCurrent, inProgram, inData, folderInCurrent;
  const char* found;  // "current" (the bare name), "program", "data" or "none" (the bare name)
};
// Prints only the case name, so gtest labels a failing case by name rather than by the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const AssetCase& c) { return out << c.name; }

class AssetSearch : public testing::TestWithParam<AssetCase> {
 protected:
  // Layout: ROOT/work (the current folder), ROOT/prefix/bin (the program), ROOT/prefix/share/plenvora.
  void SetUp() override {
    // All three folders exist in every case, so a missing file is the only difference between
    // cases.
    for (const fs::path& folder : {work_, program_, data_}) fs::create_directories(folder);
    // The previous folder is saved for TearDown to return to; chdir then makes work_ the current
    // folder, which FindAsset searches first.
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(work_.c_str()), 0);
  }
  void TearDown() override { EXPECT_EQ(chdir(previous_), 0); }

  // Writes one byte so that the file exists with content; the temporary stream closes at the end
  // of the statement.
  static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

  // Declared before the paths, so it is built first and work_, program_ and data_ are computed
  // from a live root.
  TempFolder root_;
  const fs::path work_ = root_ / "work";
  const fs::path program_ = root_ / "prefix/bin";
  const fs::path data_ = root_ / "prefix/share/plenvora";
  char previous_[4096] = {};
};

TEST_P(AssetSearch, TakesTheFirstFolderHoldingTheFile) {
  const AssetCase& c = GetParam();
  if (c.inCurrent) Touch(work_ / "logo.jpg");
  // In the only case that sets this, inCurrent is false, so work/logo.jpg is just a directory and
  // the search must pass over it to the data folder.
  if (c.folderInCurrent) fs::create_directory(work_ / "logo.jpg");
  if (c.inProgram) Touch(program_ / "logo.jpg");
  if (c.inData) Touch(data_ / "logo.jpg");

  // The data folder is given relative to program_, so ROOT/prefix/bin/../share/plenvora is the
  // same folder as data_.
  const std::string found = app::FindAsset("logo.jpg", program_, "../share/plenvora");
  // Both "current" and "none" expect the bare name; only a hit in the program or data folder gives
  // a full path.
  const std::string expected = std::string(c.found) == "program" ? (program_ / "logo.jpg").string()
                               : std::string(c.found) == "data"  ? (data_ / "logo.jpg").string()
                                                                 : "logo.jpg";
  EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AssetSearch,
                         testing::Values(AssetCase{"current_first", true, true, true, false, "current"},
                                         AssetCase{"program_before_data", false, true, true, false, "program"},
                                         AssetCase{"installed_data", false, false, true, false, "data"},
                                         AssetCase{"folder_named_like_the_file", false, false, true, true, "data"},
                                         AssetCase{"nowhere", false, false, false, false, "none"}),
                         [](const testing::TestParamInfo<AssetCase>& info) { return std::string(info.param.name); });

}  // namespace
