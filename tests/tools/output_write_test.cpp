// Outputs written in pieces: the file, standard output and the manifest digest hold exactly the
// bytes of the whole-vector encoding, whatever the pieces' sizes (short rows gathered, long
// levels in steps), and a write that fails partway leaves no file and no temporary behind.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imageio/dds_writer.h"
#include "pixel/format_table.h"
#include "tests/support/image_bytes.h"
#include "tests/support/temp_files.h"
#include "tests/support/tool_run.h"
#include "tools/output_write.h"
#include "tools/sha256.h"

namespace {

namespace fs = std::filesystem;

using Pieces = std::vector<std::span<const std::uint8_t>>;

// Bytes that differ from piece to piece and along each piece.
Bytes Pattern(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  return bytes;
}

Bytes Joined(const Pieces& pieces) {
  Bytes joined;
  for (const std::span<const std::uint8_t> piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

// Standard output sent to a file while the object lives.
class CapturedStandardOutput {
 public:
  explicit CapturedStandardOutput(const std::string& path)
      : saved_(dup(STDOUT_FILENO)), file_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    dup2(file_, STDOUT_FILENO);
  }
  ~CapturedStandardOutput() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(file_);
  }

 private:
  int saved_, file_;
};

// Writes the pieces to a file and to standard output, with a digest each time; both files must
// be the joined bytes and both digests their hash.
void ExpectWrittenWhole(const Pieces& pieces, const Bytes& whole) {
  const TempFolder folder;
  const std::string file = (folder.Path() / "out.bin").string();
  tools::Sha256 fileDigest, streamDigest;
  ASSERT_FALSE(tools::WriteOutput(file, pieces, &fileDigest));
  {
    const CapturedStandardOutput captured((folder.Path() / "stdout.bin").string());
    ASSERT_FALSE(tools::WriteOutput("-", pieces, &streamDigest));
  }
  EXPECT_EQ(ReadFileBytes(file), whole);
  EXPECT_EQ(ReadFileBytes((folder.Path() / "stdout.bin").string()), whole);
  const std::string expected = tools::Sha256Hex(whole);
  EXPECT_EQ(fileDigest.Finish(), expected);
  EXPECT_EQ(streamDigest.Finish(), expected);
}

// ---- pieces of every size ----

struct SizesCase {
  const char* name;
  std::vector<std::size_t> sizes;
};

class OutputPiecesBySize : public testing::TestWithParam<SizesCase> {};

TEST_P(OutputPiecesBySize, FileStreamAndDigestHoldTheJoinedBytes) {
  std::vector<Bytes> owned;
  for (std::size_t i = 0; i < GetParam().sizes.size(); ++i)
    owned.push_back(Pattern(GetParam().sizes[i], static_cast<std::uint32_t>(i)));
  const Pieces pieces(owned.begin(), owned.end());
  ExpectWrittenWhole(pieces, Joined(pieces));
}

std::vector<std::size_t> Rows(std::size_t count, std::size_t size) { return std::vector<std::size_t>(count, size); }

INSTANTIATE_TEST_SUITE_P(Sizes, OutputPiecesBySize,
                         testing::Values(SizesCase{"Nothing", {}}, SizesCase{"EmptyPiecesBetween", {0, 5, 0, 0, 3, 0}},
                                         // Thousands of short rows fill the gathering buffer several times over.
                                         SizesCase{"ThousandsOfShortRows", Rows(6000, 13)},
                                         // Pieces just below, at and just past the gathering size, between short ones.
                                         SizesCase{"AroundTheGatheringSize", {65535, 1, 65536, 1, 65537, 2}},
                                         // A level several steps long, with a piece that ends partway through a step.
                                         SizesCase{"LongerThanSeveralSteps", {128, 3 * 1024 * 1024 + 7, 128}},
                                         SizesCase{"ShortLongShort", {100, 200000, 100, 70000, 3}}),
                         [](const testing::TestParamInfo<SizesCase>& info) { return std::string(info.param.name); });

// ---- DDS files: the pieces against the whole-vector encoding ----

struct DdsCase {
  const char* name;
  std::uint32_t format, width, height, depth;
  bool cube;
  std::uint32_t rowPadding;  // bytes past each packed row in the level memory
};

class DdsOutputPieces : public testing::TestWithParam<DdsCase> {};

TEST_P(DdsOutputPieces, WrittenPiecesAreTheEncodedFile) {
  const DdsCase& c = GetParam();
  std::vector<Bytes> memory;
  std::vector<imageio::DdsLevel> levels;
  for (std::uint32_t face = 0; face < (c.cube ? 6u : 1u); ++face)
    for (std::uint32_t i = 0; (c.width >> i) > 0 || (c.height >> i) > 0 || (c.depth >> i) > 0; ++i) {
      const std::uint32_t w = std::max(c.width >> i, 1u), h = std::max(c.height >> i, 1u),
                          d = std::max(c.depth >> i, 1u);
      const auto pitch = static_cast<std::uint32_t>(pixel::StorageRowBytes(c.format, w) + c.rowPadding);
      const std::uint64_t slicePitch = std::uint64_t{pitch} * pixel::StorageRows(c.format, h);
      memory.push_back(Pattern(slicePitch * d, face * 64 + i));
      levels.push_back({memory.back().data(), pitch, slicePitch});
    }
  PALETTEENTRY palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(i * 3), BYTE(255 - i), BYTE(i ^ 0x33)};
  imageio::DdsTexture texture{c.format, c.width, c.height, levels, palette};
  texture.depth = c.depth;
  texture.cube = c.cube;

  Bytes whole;
  ASSERT_EQ(imageio::EncodeDds(texture, &whole), "");
  imageio::DdsPieces pieces;
  ASSERT_EQ(imageio::PlanDdsPieces(texture, &pieces), "");
  // Every pixel piece is level memory, not a copy of it.
  for (const std::span<const std::uint8_t> piece : pieces.pixels) {
    bool inside = false;
    for (const Bytes& level : memory)
      inside |= piece.data() >= level.data() && piece.data() + piece.size() <= level.data() + level.size();
    EXPECT_TRUE(inside);
  }
  ExpectWrittenWhole(pieces.InOrder(), whole);
}

INSTANTIATE_TEST_SUITE_P(Textures, DdsOutputPieces,
                         testing::Values(DdsCase{"ChainWithPaddedRows", D3DFMT_A8R8G8B8, 37, 21, 1, false, 12},
                                         DdsCase{"ChainWithPackedRows", D3DFMT_X8R8G8B8, 256, 128, 1, false, 0},
                                         DdsCase{"CubeChain", D3DFMT_DXT1, 16, 16, 1, true, 0},
                                         DdsCase{"VolumeChain", D3DFMT_A8R8G8B8, 8, 4, 4, false, 4},
                                         DdsCase{"PaletteThenRows", D3DFMT_P8, 9, 5, 1, false, 3}),
                         [](const testing::TestParamInfo<DdsCase>& info) { return std::string(info.param.name); });

// ---- a write that fails partway ----

// The process's file size limit lowered (writes past it fail with EFBIG instead of a signal)
// while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(OutputPiecesFailing, AWriteThatFailsPartwayLeavesNoFile) {
  const TempFolder folder;
  const std::string fresh = (folder.Path() / "fresh.dds").string(), kept = (folder.Path() / "kept.dds").string();
  WriteFileBytes(kept, Text("the old output"));
  const Bytes head = Pattern(1000, 1), level = Pattern(400000, 2), tail = Pattern(50, 3);
  const Pieces pieces = {head, level, tail};
  {
    const FileSizeLimit limit(100000);
    for (const std::string& output : {fresh, kept}) {
      const tools::ToolError error = tools::WriteOutput(output, pieces);
      EXPECT_TRUE(error) << output;
      EXPECT_EQ(error.kind, base::FailureKind::Io) << output;
    }
  }
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(ReadFileBytes(kept), Text("the old output"));
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"kept.dds"});  // no temporary left
}

// ---- the tool: file, standard output and manifest agree ----

struct JobCase {
  const char* name;
  std::vector<std::string> command;  // the input is appended
  const char* extension;
};

class ToolOutputPieces : public TexTool, public testing::WithParamInterface<JobCase> {
 protected:
  // A 37 x 23 PPM, or a cube map of six 8 x 8 faces as a DDS file.
  std::string MakeInput(bool cube) const {
    if (!cube) {
      Bytes ppm = Text("P6\n37 23\n255\n");
      Append(ppm, Pattern(37 * 23 * 3, 9));
      WriteFileBytes((dir_ / "in.ppm").string(), ppm);
      return (dir_ / "in.ppm").string();
    }
    std::vector<Bytes> faces;
    std::vector<imageio::DdsLevel> levels;
    for (std::uint32_t face = 0; face < 6; ++face) faces.push_back(Pattern(8 * 8 * 4, 20 + face));
    for (const Bytes& face : faces) levels.push_back({face.data(), 8 * 4});
    imageio::DdsTexture texture{D3DFMT_A8R8G8B8, 8, 8, levels, nullptr};
    texture.cube = true;
    Bytes file;
    EXPECT_EQ(imageio::EncodeDds(texture, &file), "");
    WriteFileBytes((dir_ / "cube.dds").string(), file);
    return (dir_ / "cube.dds").string();
  }
};

TEST_P(ToolOutputPieces, StandardOutputAndManifestMatchTheFile) {
  const JobCase& c = GetParam();
  const std::string input = MakeInput(std::string(c.name).find("Cube") != std::string::npos);
  const std::string file = (dir_ / (std::string("out.") + c.extension)).string();
  const std::string manifest = (dir_ / "manifest.jsonl").string();
  std::vector<std::string> toFile = c.command, toStream = c.command;
  toFile.insert(toFile.end(), {input, "-o", file, "--manifest", manifest, "-q"});
  toStream.insert(toStream.end(), {input, "-o", "-", "--to", c.extension});
  const ToolRun written = Run(toFile);
  ASSERT_EQ(written.status, 0) << written.err;
  const std::string streamed = (dir_ / "streamed").string();
  const ToolRun piped = Run(toStream, {.wrapper = "", .standardOutput = streamed});
  ASSERT_EQ(piped.status, 0) << piped.err;

  const Bytes bytes = ReadFileBytes(file);
  ASSERT_GT(bytes.size(), 128u);
  EXPECT_EQ(ReadFileBytes(streamed), bytes);
  const std::string line = ReadText(manifest);
  EXPECT_NE(line.find("\"outputBytes\":" + std::to_string(bytes.size()) + ","), std::string::npos) << line;
  EXPECT_NE(line.find("\"sha256\":\"" + tools::Sha256Hex(bytes) + "\""), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Jobs, ToolOutputPieces,
                         testing::Values(JobCase{"ConvertDdsChain", {"convert", "-f", "A8R8G8B8"}, "dds"},
                                         JobCase{"ConvertDxt1Chain", {"convert", "-f", "DXT1"}, "dds"},
                                         JobCase{"ConvertPng", {"convert", "--levels", "1"}, "png"},
                                         JobCase{"CookCubeChain", {"cook", "-f", "A8R8G8B8"}, "dds"},
                                         JobCase{"CookPng", {"cook", "-f", "A8R8G8B8"}, "png"}),
                         [](const testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

// A conversion whose output passes the file size limit partway fails alone and leaves nothing.
class ToolOutputFailing : public TexTool {};

TEST_F(ToolOutputFailing, AConversionStoppedPartwayLeavesNoFile) {
  Bytes ppm = Text("P6\n256 256\n255\n");
  Append(ppm, Pattern(256 * 256 * 3, 5));
  WriteFileBytes((dir_ / "big.ppm").string(), ppm);
  const std::string output = (dir_ / "out" / "big.dds").string();
  // The shell lowers the limit to 64 blocks; SIGXFSZ keeps its default action (ending the process)
  // unless the tool ignores it.
  const ToolRun run = Run({"convert", (dir_ / "big.ppm").string(), "-f", "A8R8G8B8", "-o", output},
                          {.wrapper = "sh -c 'ulimit -f 64; exec \"$0\" \"$@\"'", .standardOutput = ""});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(output));
  ASSERT_TRUE(fs::is_directory(dir_ / "out"));
  EXPECT_TRUE(Names(dir_ / "out").empty());
}

}  // namespace
