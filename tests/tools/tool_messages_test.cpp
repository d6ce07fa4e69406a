// The tool's failure lines: "NAME: what went wrong [kind]" in plain words, one line per failed
// file, exit status 1, and nothing written for it. Every input problem reads the same from
// convert, info and decode.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/image_bytes.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// Root opens any file whatever its mode: checks of permissions then run the tool as nobody.
std::string AsUnprivilegedUser() { return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : ""; }

// A hang guard for inputs that could block (a FIFO nobody writes to): the tool must not wait.
constexpr const char* kHangGuard = "timeout 60";

Bytes Bmp24WithCompression(std::uint32_t compression) {
  Bytes bmp = ReadFileBytes(FixturePath("bmp_24bit.bmp"));
  for (std::size_t i = 0; i < 4; ++i) bmp[30 + i] = static_cast<std::uint8_t>(compression >> (8 * i));
  return bmp;
}

Bytes CutPng() {
  Bytes png = ReadFileBytes(FixturePath("png_rgb_8bit.png"));
  png.resize(60);
  return png;
}

// Makes the input in the folder and returns its path.
using MakeInput = std::string (*)(const fs::path& folder);

std::string Missing(const fs::path& folder) { return (folder / "missing.png").string(); }
std::string Folder(const fs::path& folder) {
  fs::create_directory(folder / "art");
  return (folder / "art").string();
}
std::string Fifo(const fs::path& folder) {
  const std::string path = (folder / "pipe.png").string();
  EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
  return path;
}
std::string Device(const fs::path&) { return "/dev/zero"; }  // endless: reading it would never end
std::string Unreadable(const fs::path& folder) {
  const std::string path = (folder / "secret.png").string();
  WriteFileBytes(path, ReadFileBytes(FixturePath("png_rgb_8bit.png")));
  fs::permissions(path, fs::perms::none);
  return path;
}
template <const char* kName, Bytes (*kBytes)()>
std::string Written(const fs::path& folder) {
  const std::string path = (folder / kName).string();
  WriteFileBytes(path, kBytes());
  return path;
}

constexpr char kGifName[] = "anim.gif", kWebpName[] = "photo.webp", kPgmName[] = "grey.pgm", kCutPngName[] = "cut.png",
               kBmpName[] = "jpeg.bmp";
Bytes Gif() { return Text("GIF89a\x01\x00\x01\x00"); }
Bytes Webp() { return Text(std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16)); }
Bytes Pgm() { return Text(std::string("P5\n1 1\n255\n\x80", 12)); }
Bytes JpegBmp() { return Bmp24WithCompression(4); }

struct MessageCase {
  const char* name;
  MakeInput input;
  const char* line;  // after "INPUT: "
  bool unprivileged = false;
};

class ToolMessages : public TexTool, public testing::WithParamInterface<MessageCase> {
 protected:
  // Files anywhere under the folder other than the captured stdout and stderr and `keep`.
  std::vector<std::string> FilesBesides(const std::string& keep) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (entry.path() != keep && name != "stdout" && name != "stderr" && !entry.is_directory()) names.push_back(name);
    }
    return names;
  }
};

TEST_P(ToolMessages, OneLineExitOneNothingWritten) {
  const MessageCase& c = GetParam();
  fs::permissions(dir_, fs::perms::all);  // nobody may create files here, so a wrong success would show
  const std::string input = c.input(dir_);
  const std::string wrapper = std::string(kHangGuard) + " " + (c.unprivileged ? AsUnprivilegedUser() : "");
  const std::string expected = input + ": " + c.line + "\n";
  const std::vector<std::vector<std::string>> commands = {{"convert", input, "-o", (dir_ / "out").string() + "/", "-q"},
                                                          {"info", input},
                                                          {"decode", input, (dir_ / "out.png").string()}};
  for (const std::vector<std::string>& args : commands) {
    const ToolRun run = Run(args, {wrapper, ""});
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_EQ(run.err, expected) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_EQ(FilesBesides(input), std::vector<std::string>{}) << args[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ToolMessages,
    testing::Values(MessageCase{"MissingFile", Missing, "No such file or directory [I/O]"},
                    MessageCase{"Folder", Folder, "Is a directory [I/O]"},
                    MessageCase{"Fifo", Fifo, "not a regular file (FIFO) [unsupported]"},
                    MessageCase{"Device", Device, "not a regular file (character device) [unsupported]"},
                    MessageCase{"UnreadableFile", Unreadable, "Permission denied [I/O]", true},
                    MessageCase{"Gif", Written<kGifName, Gif>, "not a supported image format (GIF) [unsupported]"},
                    MessageCase{"WebP", Written<kWebpName, Webp>, "not a supported image format (WebP) [unsupported]"},
                    MessageCase{"Pgm", Written<kPgmName, Pgm>, "not a supported image format (PGM) [unsupported]"},
                    MessageCase{"TruncatedPng", Written<kCutPngName, CutPng>,
                                "PNG: file ends inside the IDAT data [bad data]"},
                    MessageCase{"BmpCompression4", Written<kBmpName, JpegBmp>,
                                "BMP: compression 4 (JPEG) is not supported [unsupported]"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// An output folder the user may not write to: the same words from convert and decode, and not
// even a temporary left in it.
TEST_F(TexTool, UnwritableOutputFolder) {
  fs::permissions(dir_, fs::perms::all);
  const fs::path locked = dir_ / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // A copy the unprivileged user can read wherever the source tree lies (a checkout in a private
  // folder is out of its reach).
  const std::string input = (dir_ / "in.ppm").string();
  fs::copy_file(FixturePath("ppm_raw.ppm"), input);
  fs::permissions(input, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string dds = (locked / "out.dds").string(), png = (locked / "out.png").string();
  const ToolRun convert = Run({"convert", input, "-o", dds, "-q"}, {AsUnprivilegedUser(), ""});
  EXPECT_EQ(convert.status, 1);
  EXPECT_EQ(convert.err, input + ": cannot write " + dds + ": Permission denied [I/O]\n");
  const ToolRun decode = Run({"decode", input, png}, {AsUnprivilegedUser(), ""});
  EXPECT_EQ(decode.status, 1);
  EXPECT_EQ(decode.err, png + ": Permission denied [I/O]\n");
  EXPECT_TRUE(fs::is_empty(locked));
}

}  // namespace
