// Our files and blocks as a web browser's GPU sees them: headless Chromium's WebGL 2 (SwiftShader)
// draws every level of the KTX2 files cook writes, loaded by three.js's KTX2Loader, and blocks of
// every BC7 and BC6H mode uploaded raw; the texels read back must be the ones our decoders give.
// The browser's decoders are an implementation independent of ours. webgl_client.mjs runs the jobs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/float_texels.h"
#include "bcn/bc6h.h"
#include "bcn/bcn.h"
#include "imageio/any_image.h"
#include "pixel/rgba_doors.h"
#include "tests/support/image_files.h"
#include "tests/support/test_paths.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// One texture for the browser: a file in the test's folder and how to read it back.
struct Job {
  std::string name, kind, file;
  bool floats = false;
  std::string format;  // raw blocks: bc7, bc6h-uf or bc6h-sf
  std::uint32_t width = 0, height = 0;
};

class WebGlClient : public TexTool {
 protected:
  void SetUp() override {
    if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    if (!fs::exists(Chromium())) GTEST_SKIP() << Chromium() << " is not installed (./dev installs chromium)";
    for (const char* package : {"three", "playwright-core"})
      ASSERT_TRUE(fs::exists(NpmFolder() + "/node_modules/" + package + "/package.json"))
          << package << " is not installed in " << NpmFolder() << "; ./dev installs it";
  }

  static std::string Chromium() {
    const char* chosen = std::getenv("CHROMIUM");
    return chosen ? chosen : "/usr/bin/chromium";
  }
  static std::string NpmFolder() { return SourceFolder() + "/build-npm"; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs the jobs in one browser; each job's outcome ("" or the page's error) is in Outcome().
  void RunInBrowser(const std::vector<Job>& jobs) {
    std::string list;
    for (const Job& job : jobs)
      list += std::string(list.empty() ? "" : ",") + "{\"name\":\"" + job.name + "\",\"kind\":\"" + job.kind +
              "\",\"file\":\"" + job.file + "\",\"floats\":" + (job.floats ? "true" : "false") + ",\"format\":\"" +
              job.format + "\",\"width\":" + std::to_string(job.width) + ",\"height\":" + std::to_string(job.height) +
              "}";
    const std::string jobsFile = Path("jobs.json");
    WriteFileBytes(jobsFile, BytesOf("{\"folder\":\"" + dir_.string() + "\",\"jobs\":[" + list + "]}"));
    const std::string command = "node '" + SourceFolder() + "/tests/browser/webgl_client.mjs' '" + NpmFolder() +
                                "' '" + jobsFile + "' >'" + Path("node.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(Path("node.log"));
    results_ = ReadText(Path("results.json"));
  }

  // The results entry of a job: "" when it drew (and its sRGB flag is `srgb`), else the error.
  std::string Outcome(const Job& job, bool srgb, std::uint32_t levels) const {
    const std::size_t at = results_.find("\"" + job.name + "\": {");
    if (at == std::string::npos) return "no result";
    const std::size_t end = results_.find('}', at);
    const std::string entry = results_.substr(at, end - at);
    if (entry.find("\"error\"") != std::string::npos) return entry;
    const std::string expected = std::string("\"srgb\": ") + (srgb ? "true" : "false") +
                                 ",\n  \"levels\": " + std::to_string(levels);
    return entry.find(expected) == std::string::npos ? "expected " + expected + " in " + entry : "";
  }

  Bytes Readback(const Job& job, std::uint32_t level) const {
    return ReadFileBytes(Path(job.name + "." + std::to_string(level) + ".bin"));
  }

  static Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

  std::string results_;
};

// An image with smooth colour, fine detail and every alpha, so that each block encoder and
// decoder path is exercised; 64 x 32 keeps every level's sides 1, 2 or a multiple of 4, as WebGL
// asks of block formats.
constexpr int kWidth = 64, kHeight = 32;
std::uint32_t Picture(int x, int y) {
  const auto r = static_cast<std::uint32_t>(4 * x), g = static_cast<std::uint32_t>(8 * y);
  const auto b = static_cast<std::uint32_t>((x * y * 7 + (x ^ y) * 13) & 0xFF);
  const auto a = static_cast<std::uint32_t>(255 - ((3 * x + 5 * y) & 0xFF));
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// The largest difference over the first `channels` channels between our decode of a level and the
// browser's 8-bit readback of it.
int WorstDifference(const imageio::AnyImage& image, std::uint32_t level, const Bytes& theirs, int channels) {
  const imageio::LoadedImage& record = *image.Record(0, level);
  const auto width = static_cast<std::size_t>(record.right), height = static_cast<std::size_t>(record.bottom);
  Bytes ours(width * height * 4);
  EXPECT_EQ(pixel::DecodeToRgba8(image.Box(0, level), ours.data(), width * 4), "");
  int worst = 0;
  for (std::size_t texel = 0; texel < width * height; ++texel)
    for (int channel = 0; channel < channels; ++channel)
      worst = std::max(worst, std::abs(int(ours[texel * 4 + channel]) - int(theirs[texel * 4 + channel])));
  return worst;
}

struct Ktx2Case {
  const char* format;  // as cook's -f takes it
  bool zstdLinear;     // --zstd 3 --linear, else raw and sRGB where the format has an sRGB VkFormat
  bool srgb;           // what the browser must report: the file says sRGB
  int channels;        // channels the format holds, from red: BC4 and L8 red, BC5 red and green
  // Largest difference allowed, in 8-bit steps: the browser interpolates BC1-BC5 in its own
  // rounding, and our ASTC decoder reads sRGB blocks under the linear profile (within a step).
  int tolerance;
  bool floats = false;  // a float row: read back as floats, which must be our decoder's exactly
};

constexpr Ktx2Case kKtx2Cases[] = {
    {"A8B8G8R8", false, true, 4, 0},  {"A8B8G8R8", true, false, 4, 0}, {"DXT1", false, true, 4, 1},
    {"DXT1", true, false, 4, 1},      {"DXT5", false, true, 4, 1},     {"DXT5", true, false, 4, 1},
    {"ATI1", false, false, 1, 1},     {"ATI2", true, false, 2, 1},     {"BC7", false, true, 4, 0},
    {"BC7", true, false, 4, 0},       {"L8", false, false, 1, 0},      {"ASTC4x4", false, true, 4, 2},
    {"ASTC4x4", true, false, 4, 0},   {"ASTC6x6", false, true, 4, 2},  {"ASTC6x6", true, false, 4, 0},
    {"RGBA16F", true, false, 4, 0, true}, {"R11G11B10F", false, false, 3, 0, true},
    {"RGB9E5", true, false, 3, 0, true},
};

TEST_F(WebGlClient, ThreeKtx2LoaderDrawsEveryLevelOfOurFilesAsWeDecodeThem) {
  WriteFileBytes(Path("in.dds"), MakeDdsArgb(kWidth, kHeight, 1, [](int, int x, int y) { return Picture(x, y); }));
  std::vector<Job> jobs;
  for (const Ktx2Case& c : kKtx2Cases) {
    Job job;
    job.name = std::string(c.format) + (c.zstdLinear ? "_zstd" : "_raw");
    job.kind = "ktx2";
    job.file = job.name + ".ktx2";
    job.floats = c.floats;
    std::vector<std::string> args = {"cook", Path("in.dds"), "-f", c.format, "-q", "-o", Path(job.file)};
    if (c.zstdLinear) args.insert(args.end(), {"--zstd", "3", "--linear"});
    const ToolRun run = Run(args);
    ASSERT_EQ(run.status, 0) << job.name << ": " << run.err;
    jobs.push_back(job);
  }
  ASSERT_NO_FATAL_FAILURE(RunInBrowser(jobs));

  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Ktx2Case& c = kKtx2Cases[i];
    const Job& job = jobs[i];
    SCOPED_TRACE(job.name);
    const Bytes file = ReadFileBytes(Path(job.file));
    imageio::AnyImage image;
    ASSERT_EQ(imageio::ReadAnyImage(file, &image), S_OK);
    const std::uint32_t levels = image.info.mipLevels;
    ASSERT_EQ(levels, 7u);
    ASSERT_EQ(Outcome(job, c.srgb, levels), "");
    for (std::uint32_t level = 0; level < levels; ++level) {
      const imageio::LoadedImage& record = *image.Record(0, level);
      const auto width = static_cast<std::size_t>(record.right), height = static_cast<std::size_t>(record.bottom);
      const Bytes theirs = Readback(job, level);
      if (c.floats) {
        std::vector<float> ours(width * height * 4);
        ASSERT_EQ(pixel::DecodeToRgbaF32(image.Box(0, level), ours.data(), width * 4), "");
        ASSERT_EQ(theirs.size(), ours.size() * 4) << "level " << level;
        std::size_t differing = 0;
        for (std::size_t texel = 0; texel < width * height; ++texel)
          for (int channel = 0; channel < c.channels; ++channel) {
            float gpu;
            std::memcpy(&gpu, &theirs[(texel * 4 + channel) * 4], 4);
            differing += gpu != ours[texel * 4 + channel];
          }
        EXPECT_EQ(differing, 0u) << "level " << level;
        continue;
      }
      ASSERT_EQ(theirs.size(), width * height * 4) << "level " << level;
      EXPECT_LE(WorstDifference(image, level, theirs, c.channels), c.tolerance) << "level " << level;
    }
  }
}

// A 2048 x 2048 photograph with alpha as ASTC 4x4 in one run: every level of its chain (linear-light
// mips keeping the alpha-test coverage), Zstandard; three.js draws each as our decoder gives it.
TEST_F(WebGlClient, ThreeKtx2LoaderDrawsAWholeAstcChainOfALargeImage) {
  const std::string photo = SourceFolder() + "/bench/images/hubble_2048_rgba.png";
  const ToolRun run = Run({"cook", photo, "-f", "ASTC4x4", "--quality", "fast", "--coverage", "0.5", "--zstd", "3",
                           "-q", "-o", Path("large.ktx2")});
  ASSERT_EQ(run.status, 0) << run.err;
  Job job;
  job.name = "large", job.kind = "ktx2", job.file = "large.ktx2";
  ASSERT_NO_FATAL_FAILURE(RunInBrowser({job}));
  const Bytes file = ReadFileBytes(Path(job.file));
  imageio::AnyImage image;
  ASSERT_EQ(imageio::ReadAnyImage(file, &image), S_OK);
  ASSERT_EQ(image.info.mipLevels, 12u);
  ASSERT_EQ(Outcome(job, true, 12), "");
  for (std::uint32_t level = 0; level < 12; ++level) {
    const Bytes theirs = Readback(job, level);
    ASSERT_EQ(theirs.size(), std::size_t{2048u >> level} * (2048u >> level) * 4) << "level " << level;
    EXPECT_LE(WorstDifference(image, level, theirs, 4), 2) << "level " << level;
  }
}

// Blocks of random bits whose mode field takes each value in turn, so every mode, partition and
// index layout of the format is drawn, the reserved ones too.
Bytes RandomBlocks(std::uint32_t count, const std::vector<std::uint8_t>& modeBits, std::uint8_t modeMask,
                   std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes blocks(std::size_t{count} * 16);
  for (std::uint8_t& byte : blocks) byte = static_cast<std::uint8_t>(random());
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t& first = blocks[std::size_t{i} * 16];
    first = static_cast<std::uint8_t>((first & ~modeMask) | modeBits[i % modeBits.size()]);
  }
  return blocks;
}

// BC7's mode is the lowest set bit of the first byte (none: reserved).
std::vector<std::uint8_t> Bc7ModeBits() {
  std::vector<std::uint8_t> bits = {0};
  for (int mode = 0; mode < 8; ++mode) bits.push_back(static_cast<std::uint8_t>(1u << mode));
  return bits;
}

// BC6H's mode is two bits, or five when the low two are 1x (four of those are reserved). Masked
// by 0x1F, the two-bit codes keep three random bits above them.
std::vector<std::uint8_t> Bc6hModeBits() {
  std::vector<std::uint8_t> bits = {0x00, 0x01, 0x04, 0x1D};
  for (std::uint8_t code = 2; code < 32; ++code)
    if (code & 2) bits.push_back(code);
  return bits;
}

// The texel at (x, y) of a surface of 4 x 4 blocks stored row by row, blocksWide to a row.
std::size_t BlockOf(std::uint32_t x, std::uint32_t y, std::uint32_t blocksWide) {
  return std::size_t{y / 4} * blocksWide + x / 4;
}

TEST_F(WebGlClient, BrowserDecodesRandomBc7AndBc6hBlocksOfEveryModeAsWeDo) {
  constexpr std::uint32_t kSide = 64, kBlocksWide = kSide / 4, kBlocks = kBlocksWide * kBlocksWide;
  struct BlockCase {
    const char* format;
    Bytes blocks;
  };
  const BlockCase cases[] = {{"bc7", RandomBlocks(kBlocks, Bc7ModeBits(), 0xFF, 7)},
                             {"bc6h-uf", RandomBlocks(kBlocks, Bc6hModeBits(), 0x1F, 61)},
                             {"bc6h-sf", RandomBlocks(kBlocks, Bc6hModeBits(), 0x1F, 62)}};
  std::vector<Job> jobs;
  for (const BlockCase& c : cases) {
    Job job{c.format, "blocks", std::string(c.format) + ".bin", std::string(c.format) != "bc7", c.format, kSide, kSide};
    WriteFileBytes(Path(job.file), c.blocks);
    jobs.push_back(job);
  }
  ASSERT_NO_FATAL_FAILURE(RunInBrowser(jobs));

  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    const Bytes& blocks = cases[i].blocks;
    SCOPED_TRACE(job.name);
    ASSERT_EQ(Outcome(job, false, 1), "");
    const Bytes theirs = Readback(job, 0);
    ASSERT_EQ(theirs.size(), std::size_t{kSide} * kSide * 4 * (job.floats ? 4 : 1));
    std::uint32_t mismatches = 0;
    for (std::uint32_t y = 0; y < kSide; ++y)
      for (std::uint32_t x = 0; x < kSide; ++x) {
        const std::size_t block = BlockOf(x, y, kBlocksWide), texel = (y % 4) * 4 + x % 4;
        const std::size_t at = (std::size_t{y} * kSide + x) * 4;
        bool same = true;
        if (!job.floats) {
          std::uint8_t rgba[64];
          bcn::DecodeBlock(bcn::Format::kBC7, &blocks[block * 16], rgba);
          same = std::memcmp(rgba + texel * 4, &theirs[at], 4) == 0;
        } else {
          std::uint16_t halves[48];
          const auto sign = job.format == "bc6h-sf" ? bcn::Bc6hSign::kSigned : bcn::Bc6hSign::kUnsigned;
          bcn::DecodeBc6hBlock(sign, &blocks[block * 16], halves);
          for (int channel = 0; channel < 3; ++channel) {
            float gpu;
            std::memcpy(&gpu, &theirs[(at + channel) * 4], 4);
            same = same && gpu == base::HalfToFloat(halves[texel * 3 + channel]);
          }
        }
        if (!same && ++mismatches <= 5)
          ADD_FAILURE() << "texel " << x << "," << y << " of block " << block << " (first byte "
                        << int(blocks[block * 16]) << ") differs";
      }
    EXPECT_EQ(mismatches, 0u);
  }
}

}  // namespace
