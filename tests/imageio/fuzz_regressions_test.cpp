// Every input the reader-chain fuzzer once crashed on (fuzz/regressions/read_image/NAME) must now
// be refused or read cleanly; each file is its own named case. Run under the sanitizer build for
// full effect.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include <gtest/gtest.h>

#include "imageio/loaded_image.h"
#include "tests/support/image_bytes.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<std::string> RegressionFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(SourceFolder() + "/fuzz/regressions/read_image"))
    if (entry.is_regular_file() && entry.path().filename() != "README.md") names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class FuzzRegression : public testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, ReadsOrRefusesCleanly) {
  const Bytes file = ReadFileBytes(SourceFolder() + "/fuzz/regressions/read_image/" + GetParam());
  ASSERT_FALSE(file.empty());
  imageio::LoadedImage image;
  const HRESULT hr = image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr);
  EXPECT_TRUE(hr == S_OK || hr == imageio::LOADERR_INVALIDDATA);
  if (hr != S_OK) {
    EXPECT_TRUE(OwnsNothing(image));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, FuzzRegression, testing::ValuesIn(RegressionFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

}  // namespace
