// The resource limits on plenvora-tex's command line: each option moves one limit, a file or
// texture above a limit fails with the limit named and "[over a limit]", and a malformed value
// is a usage error.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/hostile_files.h"
#include "tests/support/image_bytes.h"
#include "tests/support/tool_run.h"

namespace {

// One row of the parameter table: the test's name, the command line with placeholders, the exit
// status the tool must return and the text its error output must begin with.
struct LimitRun {
  const char* name;
  // "{bomb}": a 1080-byte BMP claiming 32768 x 32768; "{png}": a 19 x 11 PNG; "{dds}": a 19 x 11 DDS
  std::vector<std::string> args;
  // In the table, 1 goes with a limit or I/O failure and 2 with a malformed or missing option
  // value.
  int status;
  std::string err;  // "{file}" stands for the input's path; "{out}" for the output's
};

// Joins TexTool with gtest's parameter interface so that each LimitRun becomes its own test,
// reached through GetParam.
class ToolLimits : public TexTool, public testing::WithParamInterface<LimitRun> {
 protected:
  // Replaces every occurrence of mark in text, in place; callers pass only non-empty marks.
  static void Replace(std::string& text, const std::string& mark, const std::string& by) {
    // The next search starts just past the inserted text, so a replacement that itself contains
    // mark is not scanned again and cannot make the loop run forever.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
      text.replace(at, mark.size(), by);
  }
};

// Each run writes the bomb file, fills in the placeholders in the arguments and the expected
// message, runs the tool once, then checks the status, the start of the error output and that no
// output file was made.
TEST_P(ToolLimits, NameTheLimitOrRefuseTheValue) {
  const LimitRun& c = GetParam();
  const std::string bomb = (dir_ / "bomb.bmp").string(), out = (dir_ / "out.dds").string();
  // Written on every run, even by rows that never name {bomb}, so any row may use it.
  const Bytes bytes = hostile::RunLengthBmp(32768, 32768);
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before Run starts the tool.
  std::ofstream(bomb, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::map<std::string, std::string> inputs = {
      {"{bomb}", bomb}, {"{png}", FixturePath("png_rgba_8bit.png")}, {"{dds}", FixturePath("dds_a8r8g8b8.dds")}};
  std::vector<std::string> args = c.args;
  std::string file;
  for (std::string& arg : args) {
    // Only an argument that is exactly a key is swapped, so "--limit-width=32768" passes through
    // untouched. The last swapped path is kept for {file}; a row with no input placeholder, such
    // as the "--" row, leaves file empty and its message names no {file}.
    if (inputs.count(arg)) file = arg = inputs.at(arg);
    // Unlike the input keys, "{out}" is replaced anywhere inside an argument.
    Replace(arg, "{out}", out);
  }
  std::string err = c.err;
  // For example, "{file}: DDS: width 19 ..." becomes "<dds fixture path>: DDS: width 19 ...".
  Replace(err, "{file}", file);
  const ToolRun run = Run(args);
  EXPECT_EQ(run.status, c.status);
  // Only a prefix is compared, so any further lines after the expected message still pass; on a
  // mismatch the whole error output is printed.
  EXPECT_EQ(run.err.substr(0, err.size()), err) << run.err;
  // Every row fails, so no row may leave a file at out; for info rows this also shows nothing was
  // written there.
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The numbers follow from the arguments: 16384 x 16384 = 268435456, the default pixel limit; 32768
// x 32768 = 1073741824; 19 x 11 = 209 pixels at 4 bytes = 836; 32 x 32 x 4 = 4096; 1K = 1024, 10M
// = 10485760, 512M = 536870912; 4294967296 is 2 to the 32nd. Options appear before and after the
// subcommand and in "=" form. The lambda makes each row's name the test's suffix, so names must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Runs, ToolLimits,
    testing::Values(LimitRun{"DefaultsRefuseTheBomb",
                             {"info", "{bomb}"},
                             1,
                             "{file}: BMP: width 32768 is above the width limit of 16384 [over a limit]\n"},
                    // cook holds the texture it would make to the limits, before any work.
                    LimitRun{"CookOutputMeetsTheWidthLimit",
                             {"cook", "{png}", "--resize", "4096x4096", "--limit-width", "1000", "-o", "{out}"},
                             1,
                             "{file}: cook: width 4096 is above the width limit of 1000 [over a limit]\n"},
                    LimitRun{"CookOutputAboveTheDefaultSide",
                             {"cook", "{png}", "--resize", "20000x4", "-o", "{out}"},
                             1,
                             "{file}: cook: width 20000 is above the width limit of 16384 [over a limit]\n"},
                    LimitRun{"CookChainMeetsTheMemoryLimit",
                             {"cook", "{png}", "--resize", "4096x4096", "--limit-memory", "10M", "-o", "{out}"},
                             1,
                             "{file}: cook: 4096 x 4096 pixels take 89478484 bytes, above the memory limit of "
                             "10485760 [over a limit]\n"},
                    LimitRun{"CookDdsInputMeetsTheWidthLimit",
                             {"cook", "{dds}", "--limit-width", "10", "-o", "{out}"},
                             1,
                             "{file}: DDS: width 19 is above the width limit of 10 [over a limit]\n"},
                    LimitRun{"InfoDdsMeetsTheWidthLimit",
                             {"info", "{dds}", "--limit-width", "10"},
                             1,
                             "{file}: DDS: width 19 is above the width limit of 10 [over a limit]\n"},
                    LimitRun{"CookResizeBeyondTheLargestSideIsAUsageError",
                             {"cook", "{png}", "--resize", "65537x1", "-o", "{out}"},
                             2,
                             "plenvora-tex cook: --resize 65537x1: a side is at most 65536\n"},
                    LimitRun{"AWiderLimitMeetsTheHeightLimit",
                             {"--limit-width", "40000", "info", "{bomb}"},
                             1,
                             "{file}: BMP: height 32768 is above the height limit of 16384 [over a limit]\n"},
                    LimitRun{"BothSidesRaisedMeetThePixelLimit",
                             {"info", "--limit-width=32768", "{bomb}", "--limit-height", "32768"},
                             1,
                             "{file}: BMP: 32768 x 32768 pixels are above the pixel limit of 268435456 "
                             "[over a limit]\n"},
                    LimitRun{"EveryOtherLimitRaisedMeetsTheMemoryLimit",
                             {"info", "{bomb}", "--limit-width", "32768", "--limit-height", "32768", "--limit-pixels",
                              "1073741824", "--limit-memory", "512M"},
                             1,
                             "{file}: BMP: 32768 x 32768 pixels take 1073741824 bytes, above the memory "
                             "limit of 536870912 [over a limit]\n"},
                    LimitRun{"ADecodedImageAboveTheMemoryLimit",
                             {"info", "--limit-memory", "835", "{png}"},
                             1,
                             "{file}: PNG: 19 x 11 pixels take 836 bytes, above the memory limit of 835 "
                             "[over a limit]\n"},
                    LimitRun{"ATextureAboveTheMemoryLimit",
                             {"convert", "{png}", "-o", "{out}", "--width", "32", "--height", "32", "--levels", "1",
                              "--limit-memory=1K"},
                             1,
                             "{file}: a texture of 32 x 32 A8R8G8B8 "
                             "with 1 level(s) takes 4096 bytes, above the memory limit of 1024 [over a limit]\n"},
                    LimitRun{"ZeroIsRefused",
                             {"--limit-width", "0", "info", "{png}"},
                             2,
                             "plenvora-tex: --limit-width takes a whole number from 1, not '0'\n"},
                    LimitRun{"UnknownSizeSuffix",
                             {"info", "{png}", "--limit-memory", "3T"},
                             2,
                             "plenvora-tex: --limit-memory takes a size from 1 (bytes, or with K, M or G), not '3T'\n"},
                    LimitRun{"TooLargeForTheField",
                             {"info", "{png}", "--limit-height=4294967296"},
                             2,
                             "plenvora-tex: --limit-height takes a whole number from 1, not '4294967296'\n"},
                    LimitRun{"MissingValue",
                             {"info", "{png}", "--limit-pixels"},
                             2,
                             "plenvora-tex: --limit-pixels needs a value\n"},
                    LimitRun{"AfterTheEndOfOptionsItIsAFileName",
                             {"info", "--", "--limit-width"},
                             1,
                             "--limit-width: No such file or directory [I/O]\n"}),
    [](const testing::TestParamInfo<LimitRun>& info) { return std::string(info.param.name); });

}  // namespace
