// PageBlock: zero-filled memory of any size, on its own 2 MiB-aligned mapping when large.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/page_memory.h"

namespace {

struct BlockCase {
  const char* name;
  std::uint64_t bytes;
  bool mapped;
};

class PageBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(PageBlockTest, IsZeroWritableToItsLastByteAndMappedWhenLarge) {
  const BlockCase& c = GetParam();
  base::PageBlock block(c.bytes);
  ASSERT_NE(block.Bits(), nullptr);
  EXPECT_EQ(block.Bytes(), c.bytes);
  EXPECT_EQ(block.Mapped(), c.mapped);
  EXPECT_TRUE(std::all_of(block.Bits(), block.Bits() + c.bytes, [](std::uint8_t b) { return b == 0; }));
  if (c.mapped) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.Bits()) % base::kHugePageBytes, 0u);
  }
  std::fill(block.Bits(), block.Bits() + c.bytes, std::uint8_t{0xA5});  // the whole extent is the block's
  if (c.bytes > 0) {
    EXPECT_EQ(block.Bits()[c.bytes - 1], 0xA5);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageBlockTest,
                         ::testing::Values(BlockCase{"Empty", 0, false}, BlockCase{"OneByte", 1, false},
                                           BlockCase{"OnePage", 4096, false},
                                           BlockCase{"JustBelowAHugePage", base::kHugePageBytes - 1, false},
                                           BlockCase{"OneHugePage", base::kHugePageBytes, true},
                                           BlockCase{"HugePagesAndAPartPage", 3 * base::kHugePageBytes + 4097, true}),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST(PageBlock, AnImpossibleSizeThrowsBadAlloc) { EXPECT_THROW(base::PageBlock(~std::uint64_t{0}), std::bad_alloc); }

TEST(AdviseHugePages, LeavesTheBufferAsItWas) {
  // Advice on a buffer that is already in use must not drop or clear any of its pages.
  const std::size_t bytes = 5 * base::kHugePageBytes + 123;
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[bytes]);
  for (std::size_t i = 0; i < bytes; ++i) buffer[i] = static_cast<std::uint8_t>(i * 7 + 1);
  base::AdviseHugePages(buffer.get(), bytes);
  base::AdviseHugePages(buffer.get() + 1, 10);  // too small to hold a huge page: nothing happens
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < bytes; ++i) wrong += buffer[i] != static_cast<std::uint8_t>(i * 7 + 1);
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
