// plenvora-tex info and decode, and the tool's help and usage errors.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "imageio/loaded_image.h"
#include "tests/support/dds_header.h"
#include "tests/support/image_bytes.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// Returns the fixture's path as a string, so the expected outputs below can be built from the same
// path the tool is given and prints back.
std::string Fixture(const std::string& name) { return FixturePath(name); }

// Three inputs of different kinds give three JSON objects, one per line, in argument order, with
// nothing on standard error; the JPEG reports X8R8G8B8 and the palette PNG reports P8.
TEST_F(TexTool, InfoPrintsOneJsonLinePerFile) {
  const ToolRun run =
      Run({"info", Fixture("jpeg_colour_420.jpg"), Fixture("dds_dxt5_mips.dds"), Fixture("png_palette_8bit.png")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "{\"file\":\"" + Fixture("jpeg_colour_420.jpg") +
                "\",\"width\":19,\"height\":11,\"depth\":1,\"mipLevels\":1,\"format\":\"X8R8G8B8\",\"faces\":1}\n"
                "{\"file\":\"" +
                Fixture("dds_dxt5_mips.dds") +
                "\",\"width\":32,\"height\":16,\"depth\":1,\"mipLevels\":4,\"format\":\"DXT5\",\"faces\":1}\n"
                "{\"file\":\"" +
                Fixture("png_palette_8bit.png") +
                "\",\"width\":19,\"height\":11,\"depth\":1,\"mipLevels\":1,\"format\":\"P8\",\"faces\":1}\n");
}

TEST_F(TexTool, InfoCountsCubeFacesAndEscapesTheName) {
  DdsTestHeader header;
  header.height = 4, header.width = 4, header.mipMapCount = 1;
  header.pixelFormatFlags = kDdsFourCcFlag, header.fourCc = D3DFMT_DXT1;
  header.caps = 0, header.caps2 = 0xFE00;
  Bytes cube = DdsHeaderBytes(header);
  // The 128-byte header is followed by the pixel data for six faces, each one 4 x 4 DXT1 block of
  // 8 bytes, zero-filled, so the file is just long enough for a one-level cube.
  cube.resize(128 + 6 * 8, 0);
  // The quotes in the file name have to come back escaped as \" in the JSON line.
  const fs::path path = dir_ / "cube \"map\".dds";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(cube.data()), cube.size());
  const ToolRun run = Run({"info", path.string()});
  EXPECT_EQ(run.status, 0);
  // A substring search is used because the file field starts with the test folder's full path,
  // which changes from run to run.
  EXPECT_NE(
      run.out.find(
          "cube "
          "\\\"map\\\".dds\",\"width\":4,\"height\":4,\"depth\":1,\"mipLevels\":1,\"format\":\"DXT1\",\"faces\":6}"),
      std::string::npos)
      << run.out;
}

// --format text: a line for people per file, the same facts as the JSON; a volume shows its depth.
TEST_F(TexTool, InfoFormatTextPrintsASentencePerFile) {
  // A one-level DXT1 volume, 4 x 4 x 2; the data resized below is two slices of one 8-byte block
  // each.
  DdsTestHeader volume;
  volume.flags |= 0x800000, volume.height = 4, volume.width = 4, volume.depth = 2, volume.mipMapCount = 1;
  volume.pixelFormatFlags = kDdsFourCcFlag, volume.fourCc = D3DFMT_DXT1;
  volume.caps2 = 0x200000;
  Bytes bytes = DdsHeaderBytes(volume);
  bytes.resize(128 + 2 * 8, 0);
  const fs::path path = dir_ / "volume.dds";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const ToolRun run = Run({"info", "--format", "text", Fixture("dds_dxt5_mips.dds"), Fixture("jpeg_grey.jpg"),
                           path.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  // The text form writes "levels" for 4 and "level" for 1, and adds the depth and "(volume)" only
  // for the volume.
  EXPECT_EQ(run.out, Fixture("dds_dxt5_mips.dds") + ": 32 x 16, 4 levels, DXT5\n" + Fixture("jpeg_grey.jpg") +
                         ": 19 x 11, 1 level, L8\n" + path.string() + ": 4 x 4 x 2 (volume), 1 level, DXT1\n");
  // The --format=VALUE spelling is accepted and gives the same single JSON line as the default
  // output.
  const ToolRun json = Run({"info", "--format=json", Fixture("jpeg_grey.jpg")});
  EXPECT_EQ(json.out, "{\"file\":\"" + Fixture("jpeg_grey.jpg") +
                          "\",\"width\":19,\"height\":11,\"depth\":1,\"mipLevels\":1,\"format\":\"L8\",\"faces\":1}\n");
  const ToolRun wrong = Run({"info", "--format", "yaml", Fixture("jpeg_grey.jpg")});
  // A bad --format value is a usage error (status 2), not a per-file failure (status 1).
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--format takes json|text, not 'yaml'"), std::string::npos) << wrong.err;
}

// The Python script is a fixture that is not an image. Each failed file gets one stderr line
// ending in a bracketed kind, the good file between them is still printed on standard output, and
// the run as a whole exits 1.
TEST_F(TexTool, InfoReportsEachFailedFileOnOneLineAndExitsOne) {
  const std::string text = Fixture("make_fixtures.py"), missing = (dir_ / "missing.png").string();
  const ToolRun run = Run({"info", text, Fixture("jpeg_grey.jpg"), missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            text + ": not a recognised image format [bad data]\n" + missing + ": No such file or directory [I/O]\n");
  EXPECT_NE(run.out.find("\"format\":\"L8\""), std::string::npos);
}

// A usage error: the arguments, the expected exit status, and a substring that standard error must
// contain.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* stderrHas;
};

class TexToolUsage : public TexTool, public testing::WithParamInterface<UsageCase> {};

// A substring check is used so the test does not tie itself to the full usage text printed around
// the message.
TEST_P(TexToolUsage, ExitStatusAndMessage) {
  const UsageCase& c = GetParam();
  const ToolRun run = Run(c.args);
  EXPECT_EQ(run.status, c.status);
  EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TexToolUsage,
    testing::Values(UsageCase{"NoCommand", {}, 2, "usage: plenvora-tex COMMAND"},
                    UsageCase{"UnknownCommand", {"convert-all"}, 2, "unknown command 'convert-all'"},
                    UsageCase{"InfoWithoutFiles", {"info"}, 2, "plenvora-tex info: no FILE given"},
                    UsageCase{"InfoUnknownOption", {"info", "--fast", "a.png"}, 2, "unknown option --fast"},
                    UsageCase{"DecodeOneArgument", {"decode", "a.png"}, 2, "needs exactly one FILE and one OUT"},
                    UsageCase{"DecodeBadLevel",
                              {"decode", "a.png", "b.png", "--level", "-1"},
                              2,
                              "--level takes a whole number from 0, not '-1'"},
                    UsageCase{
                        "DecodeLevelWithoutValue", {"decode", "a.png", "b.png", "--face"}, 2, "--face needs a value"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// Both --help and the help command print the command list on standard output with status 0, and a
// command's own --help prints that command's usage line.
TEST_F(TexTool, HelpListsTheCommands) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"help"}}) {
    const ToolRun run = Run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("  info "), std::string::npos);
    EXPECT_NE(run.out.find("  decode "), std::string::npos);
  }
  const ToolRun decodeHelp = Run({"decode", "--help"});
  EXPECT_EQ(decodeHelp.status, 0);
  EXPECT_NE(decodeHelp.out.find("usage: plenvora-tex decode FILE OUT [--level N] [--face N] [--to png|dds]"),
            std::string::npos);
}

// Decoded PNGs read back through our own PNG reader (A8R8G8B8) against Pillow's decode of the input.
class TexToolDecode : public TexTool, public testing::WithParamInterface<const char*> {};

// The reference file holds the input's pixels as RGBA bytes. The decoded PNG is read back as
// A8R8G8B8, which is stored B, G, R, A, so each pixel's bytes are reordered before they are
// compared.
TEST_P(TexToolDecode, WritesTheImageAsRgba) {
  const std::string input = GetParam(), output = (dir_ / "out.png").string();
  const ToolRun run = Run({"decode", Fixture(input), output});
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes png = ReadFileBytes(output), reference = ReadFileBytes(Fixture(input + ".rgba"));
  imageio::LoadedImage image;
  ASSERT_EQ(image.ReadImage(png.data(), static_cast<std::uint32_t>(png.size()), nullptr), S_OK);
  ASSERT_EQ(image.format, D3DFMT_A8R8G8B8);
  // This size check runs before the loop so that neither the reference nor the decoded rows are
  // read past their end.
  ASSERT_EQ(std::size_t(image.right) * image.bottom * 4, reference.size());
  for (std::size_t i = 0; i < reference.size() / 4; ++i) {
    // Rows are stepped by image.pitch, not by width * 4, because the loaded rows may be longer
    // than the packed pixels.
    const std::uint8_t* ours = image.pixels + (i / image.right) * image.pitch + (i % image.right) * 4;
    ASSERT_EQ((Bytes{ours[2], ours[1], ours[0], ours[3]}),
              Bytes(reference.begin() + 4 * i, reference.begin() + 4 * i + 4))
        << "pixel " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TexToolDecode,
                         testing::Values("png_palette_4bit_trns.png", "jpeg_grey.jpg", "jpeg_colour_420.jpg",
                                         "png_grey_alpha_8bit.png", "tga_rgba_bottom_rle.tga", "bmp_8bit_rle.bmp",
                                         "ppm_raw.ppm"));

// The DXT1 fixture's top level is 32 x 16 (the decode-kind cases below check this), so level 2 is
// 32 >> 2 = 8 wide and 16 >> 2 = 4 high.
TEST_F(TexToolDecode, ChosenLevelOfAMipChain) {
  const std::string output = (dir_ / "level2.png").string();
  const ToolRun run = Run({"decode", Fixture("dds_dxt1_mips.dds"), output, "--level=2"});
  ASSERT_EQ(run.status, 0) << run.err;
  imageio::ImageInfo info;
  imageio::LoadedImage image;
  const Bytes png = ReadFileBytes(output);
  ASSERT_EQ(image.ReadImage(png.data(), static_cast<std::uint32_t>(png.size()), &info), S_OK);
  EXPECT_EQ(info.width, 8u);
  EXPECT_EQ(info.height, 4u);
}

TEST_F(TexTool, DecodeFailuresLeaveNoOutputFile) {
  const std::string output = (dir_ / "out.png").string();
  // A JPEG has one level, so --level 1 passes argument checking and fails only once the image is
  // read: status 1, not 2.
  const ToolRun noLevel = Run({"decode", Fixture("jpeg_grey.jpg"), output, "--level", "1"});
  EXPECT_EQ(noLevel.status, 1);
  EXPECT_EQ(noLevel.err, Fixture("jpeg_grey.jpg") + ": there is no level 1: the image has 1 level(s)\n");
  const ToolRun noFace = Run({"decode", Fixture("jpeg_grey.jpg"), output, "--face", "6"});
  EXPECT_EQ(noFace.status, 1);
  const std::string missing = (dir_ / "nothing.jpg").string();
  const ToolRun noFile = Run({"decode", missing, output});
  EXPECT_EQ(noFile.status, 1);
  EXPECT_EQ(noFile.err, missing + ": No such file or directory [I/O]\n");
  // The input exists here, so the error names the output path, whose folder is missing.
  const std::string badFolder = (dir_ / "no-such-folder" / "out.png").string();
  const ToolRun noFolder = Run({"decode", Fixture("jpeg_grey.jpg"), badFolder});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_EQ(noFolder.err, badFolder + ": No such file or directory [I/O]\n");
  // Only the harness's two capture files remain: none of the four failures left an output file or
  // a temporary behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // stdout and stderr only
}

// decode writes the kind of file OUT's extension names, or --to's kind on standard output.
struct DecodeKindCase {
  const char* name;
  const char* output;  // in the test folder, or "-"
  std::vector<std::string> options;
  const char* magic;  // the file's first bytes; "" for a refusal
};

class DecodeOutputKind : public TexTool, public testing::WithParamInterface<DecodeKindCase> {};

// The output kind comes from OUT's extension, or from --to when OUT is "-". An empty magic marks a
// case the tool must refuse.
TEST_P(DecodeOutputKind, ChosenByExtensionOrRefused) {
  const DecodeKindCase& c = GetParam();
  const bool toStdout = std::string(c.output) == "-";
  const std::string output = toStdout ? "-" : (dir_ / c.output).string();
  std::vector<std::string> args = {"decode", Fixture("dds_dxt1_mips.dds"), output};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ToolRun run = Run(args);
  // A refusal is a usage error, so it exits 2 before anything is written, and the folder again
  // holds only the two capture files.
  if (*c.magic == '\0') {
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("OUT must end in .png or .dds, or be - with --to png|dds"), std::string::npos) << run.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // stdout and stderr only
    return;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  // Standard output is captured as a string, so Text turns it into bytes to compare in the same
  // way as a file read from disk.
  const Bytes bytes = toStdout ? Text(run.out) : ReadFileBytes(output);
  ASSERT_GE(bytes.size(), 4u);
  // The first four bytes identify the kind: "\x89PNG" for PNG and "DDS " for DDS.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), c.magic);
  imageio::ImageInfo info;
  imageio::LoadedImage image;
  ASSERT_EQ(image.ReadImage(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &info), S_OK);
  // Both kinds carry level 0 of the 32 x 16 chain as A8R8G8B8, whichever container was written.
  EXPECT_EQ(image.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(info.width, 32u);
  EXPECT_EQ(info.height, 16u);
}

// The extension match ignores case (OUT.DDS). "-" with no --to writes PNG. A --to that agrees with
// the extension is allowed, while one that disagrees, an unknown --to kind, a .jpg output and a
// missing extension are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeOutputKind,
    testing::Values(DecodeKindCase{"Png", "out.png", {}, "\x89PNG"}, DecodeKindCase{"Dds", "out.dds", {}, "DDS "},
                    DecodeKindCase{"UpperCaseExtension", "OUT.DDS", {}, "DDS "},
                    DecodeKindCase{"StandardOutputPng", "-", {}, "\x89PNG"},
                    DecodeKindCase{"StandardOutputDds", "-", {"--to", "dds"}, "DDS "},
                    DecodeKindCase{"SameKindGivenTwice", "out.png", {"--to", "png"}, "\x89PNG"},
                    DecodeKindCase{"Jpeg", "out.jpg", {}, ""}, DecodeKindCase{"NoExtension", "out", {}, ""},
                    DecodeKindCase{"KindsDisagree", "out.png", {"--to", "dds"}, ""},
                    DecodeKindCase{"UnknownKind", "-", {"--to", "tga"}, ""}),
    [](const testing::TestParamInfo<DecodeKindCase>& info) { return std::string(info.param.name); });

}  // namespace
