// The file source: a whole file mapped read-only, and the system's errors in HRESULT form.
#include "texload/mapped_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "api/d3d8.h"
#include "platform/file/file_control.h"
#include "tests/support/refusal_reason.h"
#include "tests/support/image_files.h"

namespace {

TEST(MappedFile, MapsTheWholeFileUnchanged) {
  // The bytes include a zero and a 255, so a view that stopped at a NUL or altered high bytes
  // would fail the byte-for-byte comparison below.
  const Bytes bytes{'p', 'l', 'e', 'n', 0, 1, 2, 255};
  const std::string path = WriteTempFile("mapped_bytes.bin", bytes);
  texload::MappedFile file;
  // The flag is false with this narrow path; the wide-name test passes true with a UTF-16 name.
  ASSERT_EQ(file.MapFileToMemory(path.c_str(), false), S_OK);
  ASSERT_EQ(file.size, bytes.size());
  ASSERT_NE(file.view, nullptr);
  EXPECT_EQ(std::memcmp(file.view, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(file.UnmapFile(), S_OK);
  // UnmapFile returns every field to its empty state; the platform counters below then show that
  // the file handle, the mapping and the view were really closed, not just dropped.
  EXPECT_EQ(file.view, nullptr);
  EXPECT_EQ(file.size, 0u);
  EXPECT_EQ(file.file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(file.mapping, INVALID_HANDLE_VALUE);
  EXPECT_EQ(platformfile::OpenHandles(), 0);
  EXPECT_EQ(platformfile::MappedViews(), 0);
}

// A file named with U+00F1 (in the ANSI code page) or U+0416 (not in it).
struct WideNameCase {
  const char* name;
  DWORD platform;
  char16_t letter;
  HRESULT expected;
};
// Prints only the case name, so gtest failure messages show it instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const WideNameCase& c) { return out << c.name; }

class WideName : public testing::TestWithParam<WideNameCase> {
 protected:
  // The test body reports the case's platform to platformfile; restoring NT here keeps later tests
  // from running under a simulated older platform.
  void TearDown() override { platformfile::ReportPlatform(VER_PLATFORM_WIN32_NT); }
};

// Windows NT opens the UTF-16 name itself; other platforms go through the ANSI code page,
// where a letter outside it cannot survive.
TEST_P(WideName, OpensThroughTheWayThePlatformHas) {
  const WideNameCase& c = GetParam();
  const std::u16string letter(1, c.letter);
  // The file is written under the narrow name built from the letter's bytes; the UTF-16 name that
  // must open it is rebuilt below.
  const std::string utf8 = c.letter == u'\u00F1' ? "\xC3\xB1" : "\xD0\x96";
  const std::string path = WriteTempFile(("wide_" + utf8 + ".bin").c_str(), Bytes{1, 2, 3});
  // Strips the letter's bytes and the four characters of ".bin", leaving the ASCII folder and name
  // prefix.
  const std::string stem = path.substr(0, path.size() - utf8.size() - 4);
  const std::u16string wide = std::u16string(stem.begin(), stem.end()) + letter + u".bin";  // the rest is ASCII
  platformfile::ReportPlatform(c.platform);
  texload::MappedFile file;
  EXPECT_EQ(file.MapFileToMemory(wide.c_str(), true), c.expected);
  // The size is checked only when the open succeeds; the file holds the three bytes written above.
  if (c.expected == S_OK) {
    EXPECT_EQ(file.size, 3u);
  }
}

// Only Windows 98 with a letter outside the ANSI code page fails, and it fails with the same
// result as a missing file.
INSTANTIATE_TEST_SUITE_P(Platforms, WideName,
                         testing::Values(WideNameCase{"nt_ansi_letter", VER_PLATFORM_WIN32_NT, u'\u00F1', S_OK},
                                         WideNameCase{"nt_other_letter", VER_PLATFORM_WIN32_NT, u'\u0416', S_OK},
                                         WideNameCase{"win98_ansi_letter", VER_PLATFORM_WIN32_WINDOWS, u'\u00F1', S_OK},
                                         WideNameCase{"win98_other_letter", VER_PLATFORM_WIN32_WINDOWS, u'\u0416',
                                                      MakeResult(0x80070002u)}),
                         [](const testing::TestParamInfo<WideNameCase>& info) { return std::string(info.param.name); });

TEST(MappedFile, MissingFileGivesFileNotFoundAndLeavesNothingOpen) {
  texload::MappedFile file;
  EXPECT_EQ(file.MapFileToMemory(TempPath("no_such_file.jpg").c_str(), false), MakeResult(0x80070002u));
  EXPECT_EQ(LastReason(), Io("cannot open the file for reading"));
  EXPECT_FALSE(file.IsFileOpen());
  EXPECT_EQ(file.view, nullptr);
  // UnmapFile on an object that never opened anything still succeeds.
  EXPECT_EQ(file.UnmapFile(), S_OK);
}

TEST(MappedFile, EmptyFileFailsAtTheMappingWithTheFileStillOpen) {
  const std::string path = WriteTempFile("empty.bin", {});
  texload::MappedFile file;
  // Opening succeeds here, so the failure comes from the mapping step.
  EXPECT_EQ(file.MapFileToMemory(path.c_str(), false), HRESULT_FROM_WIN32(ERROR_FILE_INVALID));
  EXPECT_EQ(LastReason(), BadData("cannot map the file into memory"));  // the file is there, but empty
  // The file handle survives the failed mapping; only UnmapFile closes it, as the handle count
  // dropping from 1 to 0 shows.
  EXPECT_TRUE(file.IsFileOpen());
  EXPECT_EQ(file.mapping, nullptr);
  EXPECT_EQ(platformfile::OpenHandles(), 1);
  EXPECT_EQ(file.UnmapFile(), S_OK);
  EXPECT_FALSE(file.IsFileOpen());
  EXPECT_EQ(platformfile::OpenHandles(), 0);
}

TEST(MappedFile, NoNameIsAnInvalidCall) {
  texload::MappedFile file;
  // Seeds a stale reason; the refusal must clear it, leaving kNoReason.
  base::Fail(E_FAIL, base::FailureKind::Io, "left over from an earlier call");
  EXPECT_EQ(file.MapFileToMemory(nullptr, false), D3DERR_INVALIDCALL);
  EXPECT_EQ(LastReason(), kNoReason);
  // The null name is refused with either flag value.
  EXPECT_EQ(file.MapFileToMemory(nullptr, true), D3DERR_INVALIDCALL);
  EXPECT_FALSE(file.IsFileOpen());
}

}  // namespace
