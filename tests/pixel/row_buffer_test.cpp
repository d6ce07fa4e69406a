// Row buffers: always transparent black when handed out, released rows handed out again by the
// thread that released them, and a bounded keeping (the sanitizer build's leak check sees the rest).
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "pixel/row_buffer.h"

namespace {

using pixel::AllocRow;
using pixel::ColorValue;
using pixel::RowBuffer;

bool AllTransparentBlack(const RowBuffer& row, std::uint64_t n) {
  for (std::uint64_t i = 0; i < n; ++i) {
    const ColorValue& c = row[i];
    if (c.r != 0.0f || c.g != 0.0f || c.b != 0.0f || c.a != 0.0f) return false;
  }
  return true;
}

void Scribble(RowBuffer& row, std::uint64_t n) {
  for (std::uint64_t i = 0; i < n; ++i) row[i] = ColorValue{1.0f, -2.0f, 3.5f, 0.25f};
}

// Runs the case on a thread of its own, which starts with no rows kept (other tests of this
// process leave rows kept by the main thread).
template <typename Case>
void OnFreshThread(Case body) {
  std::thread(body).join();
}

TEST(RowBuffer, AReleasedRowComesBackClearedForAnyRequestItHolds) {
  OnFreshThread([] {
    // (released row's entries, requested entries): equal, smaller, one entry, none.
    const std::uint64_t cases[][2] = {{4096, 4096}, {4096, 1000}, {4096, 1}, {4096, 0}, {17, 16}};
    for (const auto& c : cases) {
      RowBuffer row = AllocRow(c[0]);
      ASSERT_TRUE(row);
      Scribble(row, c[0]);
      const ColorValue* address = row.get();
      row.reset();
      RowBuffer again = AllocRow(c[1]);
      ASSERT_TRUE(again);
      EXPECT_EQ(again.get(), address) << c[0] << " -> " << c[1];
      EXPECT_TRUE(AllTransparentBlack(again, c[1])) << c[0] << " -> " << c[1];
    }
  });
}

TEST(RowBuffer, TheSmallestKeptRowThatHoldsTheRequestIsTaken) {
  OnFreshThread([] {
    RowBuffer large = AllocRow(8192), middle = AllocRow(2048), small = AllocRow(512);
    const ColorValue* middleAddress = middle.get();
    const ColorValue* largeAddress = large.get();
    large.reset();
    middle.reset();
    small.reset();
    RowBuffer a = AllocRow(1000);  // the 512-entry row is too small, the 2048-entry one fits best
    EXPECT_EQ(a.get(), middleAddress);
    RowBuffer b = AllocRow(4000);
    EXPECT_EQ(b.get(), largeAddress);
    RowBuffer c = AllocRow(9000);  // none kept holds it: fresh memory
    ASSERT_TRUE(c);
    EXPECT_NE(c.get(), middleAddress);
    EXPECT_NE(c.get(), largeAddress);
    EXPECT_TRUE(AllTransparentBlack(c, 9000));
  });
}

TEST(RowBuffer, ARowIsKeptByTheThreadThatReleasesIt) {
  OnFreshThread([] {
    RowBuffer row = AllocRow(3000);
    const ColorValue* address = row.get();
    const ColorValue* seenThere = nullptr;
    std::thread([&] {
      row.reset();  // kept by this thread, not the one that allocated it
      RowBuffer again = AllocRow(3000);
      seenThere = again.get();
    }).join();
    EXPECT_EQ(seenThere, address);
  });
}

TEST(RowBuffer, KeepingIsBoundedAndEveryRowStaysUsable) {
  // Far more rows and bytes than a thread keeps: each is written whole, all are released, and the
  // rows handed out next are still cleared.
  std::vector<RowBuffer> rows;
  for (int i = 0; i < 300; ++i) {
    rows.push_back(AllocRow(std::uint64_t(1000 + 97 * i)));
    ASSERT_TRUE(rows.back());
    Scribble(rows.back(), std::uint64_t(1000 + 97 * i));
  }
  rows.clear();
  for (int i = 0; i < 300; ++i) {
    RowBuffer row = AllocRow(std::uint64_t(30000 - 90 * i));
    ASSERT_TRUE(row);
    EXPECT_TRUE(AllTransparentBlack(row, std::uint64_t(30000 - 90 * i))) << i;
  }
}

// Made before the thread's keeping, so destroyed after it when the thread ends.
struct RowHeldToTheEnd {
  RowBuffer row;
};
thread_local RowHeldToTheEnd t_held;

TEST(RowBuffer, ARowReleasedAfterTheThreadsKeepingEndedIsFreed) {
  // The sanitizer build's leak check sees a row kept by a keeping that has already ended.
  std::thread([] {
    t_held.row.reset();  // the holder exists before AllocRow makes the keeping
    t_held.row = AllocRow(5000);
    ASSERT_TRUE(t_held.row);
    RowBuffer released = AllocRow(100);  // the keeping holds something too when it ends
  }).join();
}

TEST(RowBuffer, AnAbsurdLengthIsRefused) {
  EXPECT_FALSE(AllocRow(std::uint64_t(1) << 60));
  EXPECT_FALSE(AllocRow(~std::uint64_t(0)));
}

}  // namespace
