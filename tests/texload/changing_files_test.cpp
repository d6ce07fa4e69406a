// Files that another process changes while they are loaded, and files that are not regular
// files: each fails that one load with a clear error (never a signal), and the next load works.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "api/d3d8.h"
#include "base/com_ptr.h"
#include "platform/file/file_control.h"
#include "tests/support/image_files.h"
#include "tests/support/refusal_reason.h"
#include "tests/support/soft_device.h"
#include "tests/support/temp_files.h"
#include "texload/mapped_file.h"
#include "texload/texture_from_file.h"

    namespace {

  // All bits set, passed for width and height so the loader keeps the image's own 4 x 4 size.
  constexpr UINT kDefault = 0xFFFFFFFFu;

  // Opaque alpha, x*40 in the second byte and y*30 in the low byte; shifting binds tighter than |.
  // For x = 3, y = 2 this gives 0xFF00783C. Within 4 x 4 no channel passes 120, so the fields
  // never overlap.
  std::uint32_t Pattern(int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 40) << 8 | (y * 30); }

  // One level, A8R8G8B8, no resize filter, so each texel should come back as Pattern wrote it.
  HRESULT LoadFile(IDirect3DDevice8 * device, const std::string& path, base::ComPtr<IDirect3DTexture8>& texture) {
    return texload::LoadTextureFromFile(device, path.c_str(), kDefault, kDefault, 1, 0, D3DFMT_A8R8G8B8,
                                        D3DPOOL_MANAGED, pixel::FilterSelNone, pixel::FilterDefault, 0, nullptr,
                                        nullptr, texture.Out());
  }

  // Asserts the width first, so a texture of the wrong size fails here instead of reading texels
  // that are not there.
  void ExpectPattern(IDirect3DTexture8 * texture) {
    const Level32 level = ReadLevel32(texture, 0);
    ASSERT_EQ(level.width, 4u);
    for (UINT y = 0; y < 4; ++y)
      for (UINT x = 0; x < 4; ++x) EXPECT_EQ(level.at(x, y), Pattern(static_cast<int>(x), static_cast<int>(y)));
  }

  struct ChangeCase {
    const char* name;
    off_t newSize;  // the file is cut to this size, or grown to it with zeros
  };

  class FileChangedWhileMapped : public testing::TestWithParam<ChangeCase> {
   protected:
    TestDevice device_{"modern"};
  };

  TEST_P(FileChangedWhileMapped, FailsThatLoadAndTheNextLoadWorks) {
    const Bytes bmp = MakeBmp32(4, 4, Pattern);
    const std::string changing = WriteTempFile("changing.bmp", bmp), steady = WriteTempFile("steady.bmp", bmp);
    // A negative newSize means grow the file: -1 becomes the BMP's own size plus 4096 zero bytes.
    const off_t newSize = GetParam().newSize < 0 ? static_cast<off_t>(bmp.size()) + 4096 : GetParam().newSize;
    // The hook runs truncate after the file is opened but before its view is read, so the size the
    // loader saw at open no longer matches.
    platformfile::BeforeNextViewIsRead([&] { ASSERT_EQ(truncate(changing.c_str(), newSize), 0); });
    base::ComPtr<IDirect3DTexture8> texture;
    // The change must show up as this one sharing-violation code, whether the file grew, was cut
    // in half or was cut to nothing.
    EXPECT_EQ(LoadFile(device_.get(), changing, texture), HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(LastReason(), Io("cannot map a view of the file: another process changed the file meanwhile"));
    EXPECT_FALSE(texture);
    // No file handle or view may outlive the failed load.
    EXPECT_EQ(platformfile::OpenHandles(), 0);
    EXPECT_EQ(platformfile::MappedViews(), 0);

    // A second file with the same bytes must then load normally, so the failure left no state
    // behind.
    base::ComPtr<IDirect3DTexture8> next;
    ASSERT_EQ(LoadFile(device_.get(), steady, next), S_OK);
    ExpectPattern(next.Get());
  }

  INSTANTIATE_TEST_SUITE_P(Changes, FileChangedWhileMapped,
                           testing::Values(ChangeCase{"GrownBetweenOpenAndMap", -1}, ChangeCase{"CutInHalf", 64},
                                           ChangeCase{"CutToNothing", 0}),
                           [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

  TEST(FileChangedWhileLoading, CutAfterItsViewWasMadeLoadsTheBytesItHad) {
    // The view holds the file's bytes, not a mapping of the file: cutting the file while the
    // loader reads the view (which once ended the process with SIGBUS) changes nothing it sees.
    TestDevice device("modern");
    const std::string path = WriteTempFile("cut_during_load.bmp", MakeBmp32(4, 4, Pattern));
    // MappedFile is used directly here, so the file can be cut between mapping it and loading from
    // its view.
    texload::MappedFile file;
    ASSERT_EQ(file.MapFileToMemory(path.c_str(), false), S_OK);
    // Cut to zero bytes after mapping; file.view and file.size still hold the earlier contents.
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    base::ComPtr<IDirect3DTexture8> texture;
    ASSERT_EQ(texload::LoadTextureFromMemory(device.get(), file.view, file.size, kDefault, kDefault, 1, 0,
                                             D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pixel::FilterSelNone,
                                             pixel::FilterDefault, 0, nullptr, nullptr, texture.Out()),
              S_OK);
    ExpectPattern(texture.Get());
  }

  struct SpecialFileCase {
    const char* name;
    std::function<std::string()> make;  // returns the path
    HRESULT code;
    Reason reason;
  };

  class SpecialFile : public testing::TestWithParam<SpecialFileCase> {};

  // A refused file must leave view null and size 0. UnmapFile on a file that never mapped must be
  // harmless and leave no handle open.
  TEST_P(SpecialFile, IsRefusedBeforeAnythingIsRead) {
    const SpecialFileCase& c = GetParam();
    const std::string path = c.make();
    texload::MappedFile file;
    EXPECT_EQ(file.MapFileToMemory(path.c_str(), false), c.code);
    EXPECT_EQ(LastReason(), c.reason);
    EXPECT_EQ(file.view, nullptr);
    EXPECT_EQ(file.size, 0u);
    file.UnmapFile();
    EXPECT_EQ(platformfile::OpenHandles(), 0);
  }

  // Any file left by an earlier run is removed first, since mkfifo fails when the path already
  // exists.
  std::string MakeFifo() {
    const std::string path = TempPath("fifo");
    std::remove(path.c_str());
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  // A sparse file just past 4 GiB: no disk blocks, but a size the 32-bit readers cannot take.
  std::string MakeFileBeyond4GiB() {
    const std::string path = WriteTempFile("beyond_4gib.bin", Bytes{1, 2, 3});
    // Grows the three-byte file to 2^32 + 3 bytes. A 32-bit size count would read this as 3, the
    // length actually written.
    EXPECT_EQ(truncate(path.c_str(), (off_t{1} << 32) + 3), 0);
    return path;
  }

  // /dev/zero is a character device, so it fails the regular-file check just as the FIFO does.
  // Only the oversized file gets a different code and reason.
  INSTANTIATE_TEST_SUITE_P(
      Files, SpecialFile,
      testing::Values(
          SpecialFileCase{"FifoWithoutAWriter", MakeFifo, HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION),
                          Io("cannot map the file into memory: it is not a regular file")},
          SpecialFileCase{"Device", [] { return std::string("/dev/zero"); }, HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION),
                          Io("cannot map the file into memory: it is not a regular file")},
          SpecialFileCase{"Beyond4GiB", MakeFileBeyond4GiB, HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE),
                          OverLimit("the file is larger than 4 GiB, more than an image file can hold")}),
      [](const testing::TestParamInfo<SpecialFileCase>& info) { return std::string(info.param.name); });

}  // namespace
