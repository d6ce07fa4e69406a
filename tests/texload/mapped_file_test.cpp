// The file source: a whole file mapped read-only, and the system's errors in HRESULT form.
#include "texload/mapped_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3d8.h"
#include "tests/texload/image_files.h"

namespace {

TEST(MappedFile, MapsTheWholeFileUnchanged) {
  const Bytes bytes{'p', 'l', 'e', 'n', 0, 1, 2, 255};
  const std::string path = WriteTempFile("mapped_bytes.bin", bytes);
  MappedFile file;
  ASSERT_EQ(file.MapFileToMemory(path.c_str(), false), S_OK);
  ASSERT_EQ(file.size, bytes.size());
  ASSERT_NE(file.view, nullptr);
  EXPECT_EQ(std::memcmp(file.view, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(file.UnmapFile(), S_OK);
  EXPECT_EQ(file.view, nullptr);
  EXPECT_EQ(file.size, 0u);
  EXPECT_EQ(file.file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(file.mapping, INVALID_HANDLE_VALUE);
}

TEST(MappedFile, OpensAWideName) {
  const Bytes bytes{1, 2, 3};
  const std::string path = WriteTempFile("wide_name.bin", bytes);
  const std::u16string wide(path.begin(), path.end());  // the temporary path is ASCII
  MappedFile file;
  ASSERT_EQ(file.MapFileToMemory(wide.c_str(), true), S_OK);
  EXPECT_EQ(file.size, 3u);
}

TEST(MappedFile, MissingFileGivesFileNotFoundAndLeavesNothingOpen) {
  MappedFile file;
  EXPECT_EQ(file.MapFileToMemory(TempPath("no_such_file.jpg").c_str(), false),
            MakeResult(0x80070002u));
  EXPECT_FALSE(file.IsFileOpen());
  EXPECT_EQ(file.view, nullptr);
  EXPECT_EQ(file.UnmapFile(), S_OK);
}

TEST(MappedFile, EmptyFileFailsAtTheMappingWithTheFileStillOpen) {
  const std::string path = WriteTempFile("empty.bin", {});
  MappedFile file;
  EXPECT_EQ(file.MapFileToMemory(path.c_str(), false), HRESULT_FROM_WIN32(ERROR_FILE_INVALID));
  EXPECT_TRUE(file.IsFileOpen());
  EXPECT_EQ(file.mapping, nullptr);
  EXPECT_EQ(file.UnmapFile(), S_OK);
  EXPECT_FALSE(file.IsFileOpen());
}

TEST(MappedFile, NoNameIsAnInvalidCall) {
  MappedFile file;
  EXPECT_EQ(file.MapFileToMemory(nullptr, false), D3DERR_INVALIDCALL);
  EXPECT_EQ(file.MapFileToMemory(nullptr, true), D3DERR_INVALIDCALL);
  EXPECT_FALSE(file.IsFileOpen());
}

}  // namespace
