// Every vector kernel of the four-byte linear band (one, two or four pixels per vector) gives the
// bytes of the plain row route, on widths that leave each remainder of a four-pixel step, on
// enlarging (rows of horizontal sums reused) and reducing, and on every byte value.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "api/d3d8.h"
#include "pixel/linear_bgra.h"
#include "pixel/linear_taps.h"
#include "tests/pixel/pixel_test_support.h"

namespace {

using pixel::LinearBgraKernel;

constexpr LinearBgraKernel kKernels[] = {LinearBgraKernel::kSse2, LinearBgraKernel::kAvx2, LinearBgraKernel::kAvx512};

std::string KernelName(LinearBgraKernel kernel) {
  static const char* const kNames[] = {"Sse2", "Avx2", "Avx512"};
  return kNames[int(kernel)];
}

// The kernel's bytes for dst from src, its rows given to the band in two calls cut at `cut` (a band
// starts with no row of sums held), against the row route's; dst's bytes outside the box stay.
void ExpectKernelMatchesRows(LinearBgraKernel kernel, TestSurface& src, TestSurface dst, pixel::FilterMode filter,
                             std::uint32_t cut) {
  TestSurface rows = dst;
  pixel::BoxConverter fast = MakeConverter(dst, src, filter);
  pixel::BoxConverter plain = MakeConverter(rows, src, filter);
  const auto xTaps = pixel::BuildLinearTaps(dst.width, src.width, !(filter & pixel::FilterClampU));
  const auto yTaps = pixel::BuildLinearTaps(dst.height, src.height, !(filter & pixel::FilterClampV));
  const auto band = pixel::MakeLinearBgraBand(*fast.srcCodec, *fast.dstCodec, xTaps.get(), yTaps.get(), kernel);
  ASSERT_NE(band, nullptr);
  band->Rows(0, cut);
  band->Rows(cut, dst.height);
  ASSERT_EQ(plain.ResampleLinear2DByRows(), S_OK);
  for (std::size_t i = 0; i < rows.bytes.size(); ++i)
    ASSERT_EQ(int(dst.bytes[i]), int(rows.bytes[i])) << "byte " << i << " of row " << i / rows.pitch;
}

struct SizeCase {
  const char* name;
  std::uint32_t srcFormat, srcWidth, srcHeight;
  std::uint32_t dstFormat, dstWidth, dstHeight;
  pixel::FilterMode filter;
};

constexpr pixel::FilterMode kLinear = pixel::FilterSelLinear, kDither = pixel::FilterDither,
                            kClamp = pixel::FilterClampU | pixel::FilterClampV;

const SizeCase kSizes[] = {
    {"ReduceWholeSteps", D3DFMT_A8R8G8B8, 64, 48, D3DFMT_A8R8G8B8, 32, 20, kLinear},
    {"ReduceOneOver", D3DFMT_A8R8G8B8, 83, 40, D3DFMT_A8R8G8B8, 41, 17, kLinear | kDither},
    {"EnlargeTwoOver", D3DFMT_X8R8G8B8, 13, 9, D3DFMT_X8R8G8B8, 50, 37, kLinear | kClamp},
    {"EnlargeThreeOverXrgbIntoArgb", D3DFMT_X8R8G8B8, 7, 5, D3DFMT_A8R8G8B8, 23, 29, kLinear | kDither},
    {"ReduceArgbIntoXrgbWrapped", D3DFMT_A8R8G8B8, 90, 70, D3DFMT_X8R8G8B8, 31, 26, kLinear},
    {"ReduceSixfoldTapsApart", D3DFMT_A8R8G8B8, 200, 40, D3DFMT_A8R8G8B8, 33, 7, kLinear | kDither},
    {"NarrowerThanAStep", D3DFMT_A8R8G8B8, 9, 12, D3DFMT_A8R8G8B8, 3, 30, kLinear | kDither},
    {"OneColumnFromOnePixel", D3DFMT_A8R8G8B8, 1, 1, D3DFMT_A8R8G8B8, 1, 6, kLinear | kClamp},
    {"SameSize", D3DFMT_A8R8G8B8, 21, 11, D3DFMT_A8R8G8B8, 21, 11, kLinear | kDither},
};

class LinearKernels : public testing::TestWithParam<std::tuple<LinearBgraKernel, SizeCase>> {};

TEST_P(LinearKernels, SameBytesAsTheRowRoute) {
  const auto& [kernel, c] = GetParam();
  if (!pixel::LinearBgraKernelRuns(kernel)) GTEST_SKIP() << "this CPU lacks " << KernelName(kernel);
  // Padding after the rows of both sides: the kernels must keep to the work boxes.
  TestSurface src(c.srcFormat, c.srcWidth, c.srcHeight, 1, 12), dst(c.dstFormat, c.dstWidth, c.dstHeight, 1, 8);
  std::mt19937 random(c.dstWidth * 131 + c.dstHeight);
  for (auto& b : src.bytes) b = std::uint8_t(random());
  for (auto& b : dst.bytes) b = std::uint8_t(random());
  ExpectKernelMatchesRows(kernel, src, dst, c.filter, c.dstHeight / 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LinearKernels, testing::Combine(testing::ValuesIn(kKernels), testing::ValuesIn(kSizes)),
                         [](const testing::TestParamInfo<LinearKernels::ParamType>& info) {
                           return KernelName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

// Every byte value in every channel meets every weight of a stretch: a 256 x 2 source of all
// values, enlarged so that the taps take many weights per value pair, on both source formats.
class LinearKernelValues : public testing::TestWithParam<LinearBgraKernel> {};

TEST_P(LinearKernelValues, EveryByteValueAgreesWithTheRowRoute) {
  const LinearBgraKernel kernel = GetParam();
  if (!pixel::LinearBgraKernelRuns(kernel)) GTEST_SKIP() << "this CPU lacks " << KernelName(kernel);
  for (const std::uint32_t format : {std::uint32_t{D3DFMT_A8R8G8B8}, std::uint32_t{D3DFMT_X8R8G8B8}}) {
    for (const pixel::FilterMode filter : {kLinear, kLinear | kDither}) {
      SCOPED_TRACE(std::to_string(format) + " filter " + std::to_string(filter));
      TestSurface src(format, 256, 2);
      for (std::uint32_t x = 0; x < 256; ++x) {
        src.Set(x, 0, x * 0x01010101u);
        src.Set(x, 1, (255 - x) * 0x01000001u + ((x * 7) & 255) * 0x00010100u);
      }
      ExpectKernelMatchesRows(kernel, src, TestSurface(D3DFMT_A8R8G8B8, 1021, 7), filter, 2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, LinearKernelValues, testing::ValuesIn(kKernels),
                         [](const testing::TestParamInfo<LinearBgraKernel>& info) { return KernelName(info.param); });

}  // namespace
