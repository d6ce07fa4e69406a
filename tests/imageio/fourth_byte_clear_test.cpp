// Every clearing kernel this processor runs gives the plain loop's bytes, for every width around
// the vector sizes and a long row, without touching a byte past the row.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "imageio/fourth_byte_clear.h"

namespace {

using imageio::ClearKernel;

constexpr ClearKernel kWideKernels[] = {ClearKernel::kSse2, ClearKernel::kAvx2, ClearKernel::kAvx512};

std::string Name(ClearKernel kernel) {
  static const char* const kNames[] = {"Plain", "Sse2", "Avx2", "Avx512"};
  return kNames[static_cast<int>(kernel)];
}

class ClearKernels : public testing::TestWithParam<ClearKernel> {};

TEST_P(ClearKernels, SameBytesAsThePlainLoop) {
  if (!imageio::ClearKernelRuns(GetParam())) GTEST_SKIP() << "this processor lacks the kernel";
  constexpr std::size_t kGuard = 64;  // bytes after the row that must stay as they are
  std::mt19937 random(7);
  std::vector<std::uint32_t> widths;
  for (std::uint32_t w = 0; w <= 67; ++w) widths.push_back(w);
  widths.push_back(2048 + 13);
  for (const std::uint32_t width : widths) {
    // The row starts one byte into its buffer: the kernels take rows at any address.
    std::vector<std::uint8_t> row(1 + std::size_t{width} * 4 + kGuard);
    for (auto& b : row) b = std::uint8_t(random());
    std::vector<std::uint8_t> expected = row;
    imageio::ClearFourthBytes(expected.data() + 1, width, ClearKernel::kPlain);
    imageio::ClearFourthBytes(row.data() + 1, width, GetParam());
    ASSERT_EQ(row, expected) << "width " << width;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClearKernels, testing::ValuesIn(kWideKernels),
                         [](const testing::TestParamInfo<ClearKernel>& info) { return Name(info.param); });

TEST(ClearKernels, ThePlainLoopClearsOnlyTheFourthByteOfEachPixel) {
  std::vector<std::uint8_t> row(4 * 5 + 3, 0xAB);
  imageio::ClearFourthBytes(row.data(), 5, ClearKernel::kPlain);
  for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(row[i], i < 20 && i % 4 == 3 ? 0 : 0xAB) << i;
  EXPECT_TRUE(imageio::ClearKernelRuns(imageio::WidestClearKernel()));
}

}  // namespace
