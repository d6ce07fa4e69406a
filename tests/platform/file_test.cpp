// The file stand-in: opening, mapping, sizes, Win32 error numbers, version and text conversion.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "api/win32.h"
#include "platform/file/file_control.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

// Each test must close every handle and unmap every view it made, failure paths included, or
// TearDown fails.
class FileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(platformfile::OpenHandles(), 0);
    EXPECT_EQ(platformfile::MappedViews(), 0);
  }
  // u8path reads the name as UTF-8, and binary mode writes the bytes without newline translation.
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / fs::u8path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Opens for reading only and accepts existing files only.
  HANDLE Open(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS,
                       nullptr);
  }
  TempFolder temp_;
  // A reference into temp_, valid because temp_ is declared first and so is built first.
  const fs::path& folder_ = temp_.Path();
};

TEST_F(FileTest, WholeFileMapsReadOnlyWithItsSize) {
  // Four escaped bytes and six characters make a 10-byte file.
  const std::string path = Write("logo.jpg", "\xFF\xD8\xFF\xE0 bytes");
  HANDLE file = Open(path);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // A size of 0, 0 maps the whole file, as length 0 does in MapViewOfFile below.
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  // Preset to 99 so the test sees GetFileSize overwrite the high half.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(file, &high), 10u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(std::memcmp(view, "\xFF\xD8\xFF\xE0 bytes", 10), 0);
  // The view outlives both handles, as on Windows.
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(static_cast<const char*>(view)[4], ' ');
  EXPECT_TRUE(UnmapViewOfFile(view));
  // A second unmap of the same view fails with ERROR_INVALID_ADDRESS.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

struct OpenFailure {
  const char* name;
  std::string (*path)(const fs::path& folder);
  DWORD error;
};

class OpenFailureTest : public FileTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFailureTest, GivesTheWin32Error) {
  // Cleared first so that a stale error from an earlier call cannot satisfy the check.
  SetLastError(0);
  EXPECT_EQ(Open(GetParam().path(folder_)), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), GetParam().error);
}

// A missing last component gives ERROR_FILE_NOT_FOUND, and a missing folder on the way gives
// ERROR_PATH_NOT_FOUND. Opening a folder is access denied, and an empty path is path not found.
INSTANTIATE_TEST_SUITE_P(
    Errors, OpenFailureTest,
    ::testing::Values(OpenFailure{"MissingFile", [](const fs::path& f) { return (f / "missing.jpg").string(); },
                                  ERROR_FILE_NOT_FOUND},
                      OpenFailure{"MissingFolder", [](const fs::path& f) { return (f / "nowhere" / "a.jpg").string(); },
                                  ERROR_PATH_NOT_FOUND},
                      OpenFailure{"Folder", [](const fs::path& f) { return f.string(); }, ERROR_ACCESS_DENIED},
                      OpenFailure{"Empty", [](const fs::path&) { return std::string(); }, ERROR_PATH_NOT_FOUND}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTest, UnreadableFileIsAccessDenied) {
  // Permission bits do not stop root, so the open would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = Write("secret.bin", "x");
  fs::permissions(path, fs::perms::none);
  EXPECT_EQ(Open(path), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileTest, ZeroLengthFileCannotBeMapped) {
  HANDLE file = Open(Write("empty.bmp", ""));
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  // HRESULT_FROM_WIN32 sets the failure bit and facility 7 over the Win32 code. ERROR_FILE_INVALID
  // is 1006, or 0x3EE, giving 0x800703EE.
  EXPECT_EQ(HRESULT_FROM_WIN32(GetLastError()), MakeResult(0x800703EEu));
  // Closed even after the failure so that TearDown's handle count is zero.
  CloseHandle(file);
}

TEST_F(FileTest, BadHandlesAndRequestsAreRefused) {
  HANDLE file = Open(Write("a.bin", std::string(100, 'a')));
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Asks for 101 bytes of a 100-byte file under PAGE_READONLY, which cannot grow the file.
  EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 101, nullptr), nullptr);  // larger than the file
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr) << "a file handle is not a mapping";
  // Offset 1 is not aligned for a mapping, hence ERROR_MAPPED_ALIGNMENT.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 1, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
  // A view longer than the 100-byte mapping is refused.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 101), nullptr);
  // GetFileSize takes only file handles, so a mapping handle gives ERROR_INVALID_HANDLE.
  EXPECT_EQ(GetFileSize(mapping, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));
  // A handle that is already closed cannot be closed again.
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Only opening existing files is supported, so CREATE_NEW is an invalid parameter.
  EXPECT_EQ(CreateFileA("x", GENERIC_READ, 0, nullptr, 1 /* CREATE_NEW */, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FileTest, AnsiAndWideNamesReachTheSameFile) {
  Write(
      "se\xC3\xB1"
      "al.bin",
      "ok");  // "señal" in UTF-8 on disk
  // The single byte 0xF1 must reach the two-byte UTF-8 name on disk for this open to succeed.
  const std::string ansi = (folder_ / "se").string() +
                           "\xF1"
                           "al.bin";  // Windows-1252 ñ
  HANDLE a = Open(ansi);
  EXPECT_NE(a, INVALID_HANDLE_VALUE);
  CloseHandle(a);
  std::u16string wide;
  // Widens each byte of the folder path, which spells it correctly only while that path is ASCII.
  for (char c : (folder_ / "se").string()) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  wide += u"\u00F1al.bin";
  HANDLE w = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(w, INVALID_HANDLE_VALUE);
  CloseHandle(w);
  // 0xD800 is a high surrogate with no low surrogate after it, so it cannot be converted and the
  // name is refused.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(CreateFileW(lone, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST(SystemInfo, VersionIsNtUnlessToldOtherwise) {
  OSVERSIONINFOA info{};
  // 148 is sizeof(OSVERSIONINFOA): five DWORDs and a 128-character string.
  info.dwOSVersionInfoSize = 148;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  // Changes what later GetVersionExA calls report. It is set back to NT below so that other tests
  // see the default.
  platformfile::ReportPlatform(VER_PLATFORM_WIN32_WINDOWS);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  platformfile::ReportPlatform(VER_PLATFORM_WIN32_NT);
  // A size below 148 is refused with ERROR_INSUFFICIENT_BUFFER.
  info.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&info));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(SystemInfo, WideToAnsiIsWindows1252WithLengthQueryAndDefaultChar) {
  const char16_t text[] = u"\u20ACa\u00F3\u4E2D";  // euro, a, ó, a CJK letter 1252 lacks
  // Length -1 runs to the terminator, and a null output with size 0 asks for the size needed: four
  // characters plus the terminator.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr), 5);  // with the terminator
  char out[8] = {};
  BOOL defaulted = 0;
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, &defaulted), 5);
  EXPECT_STREQ(out,
               "\x80"
               "a\xF3?");
  // Set because the CJK letter became the default '?'.
  EXPECT_TRUE(defaulted);
  // Three bytes cannot hold the five needed, so the call returns 0 and sets the error.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // An explicit length of 3 converts the euro sign, a and ó with no terminator, in 3 + 1 + 2
  // bytes.
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 3, out, sizeof out, nullptr, nullptr), 6);
  EXPECT_EQ(std::string(out, 6),
            "\xE2\x82\xAC"
            "a\xC3\xB3");
  // Code page 1251 is neither CP_ACP nor CP_UTF8 and is refused.
  EXPECT_EQ(WideCharToMultiByte(1251, 0, text, -1, out, sizeof out, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
