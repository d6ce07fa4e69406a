// Outputs that are not regular files, for every command that writes one and for the manifest: a
// device node, a link to /dev/null, a FIFO and /dev/stdout are written through (the bytes arrive,
// the node stays what it was), never replaced by a regular file.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/image_bytes.h"
#include "tests/support/temp_files.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

enum class Destination { kDeviceNode, kLinkToDevNull, kFifo, kDevStdout };

struct OutputCase {
  const char* name;
  std::vector<std::string> args;  // {in} is the image, {dds} a DDS of it, {out} the destination
  Destination destination;
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class SpecialOutputs : public TexTool, public testing::WithParamInterface<OutputCase> {
 protected:
  // Makes {out}; false when this destination cannot be made here.
  bool Make(Destination destination, const fs::path& out) const {
    switch (destination) {
      case Destination::kDeviceNode: return mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
      case Destination::kLinkToDevNull: fs::create_symlink("/dev/null", out); return true;
      case Destination::kFifo: return mkfifo(out.c_str(), 0600) == 0;
      case Destination::kDevStdout: return true;
    }
    return false;
  }
};

TEST_P(SpecialOutputs, WrittenThroughAndLeftAsTheyWere) {
  const OutputCase& c = GetParam();
  const fs::path out = dir_ / "out";
  if (!Make(c.destination, out)) GTEST_SKIP() << "cannot make a device node here (needs root)";
  const fs::file_type type = fs::symlink_status(out).type();
  const std::string in = (dir_ / "in.ppm").string();
  WriteFileBytes(in, Text("P6\n2 2\n255\n\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0"));
  const std::string dds = (dir_ / "in.dds").string();
  ASSERT_EQ(Run({"convert", in, "-o", dds, "-q"}).status, 0);

  const std::string target = c.destination == Destination::kDevStdout ? "/dev/stdout" : out.string();
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(arg == "{in}" ? in : arg == "{dds}" ? dds : arg == "{out}" ? target : arg);
  FifoReader reader(out);
  const ToolRun run = Run(args);
  EXPECT_EQ(run.status, 0) << run.err;
  if (c.destination == Destination::kDevStdout) {
    EXPECT_FALSE(run.out.empty());
  } else {
    EXPECT_EQ(fs::symlink_status(out).type(), type);
  }
  if (reader.Open()) {
    EXPECT_FALSE(reader.Drain().empty());
  }
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".plenvora-")) << "temporary left: " << entry.path();
}

std::vector<OutputCase> Cases() {
  const std::vector<std::pair<const char*, std::vector<std::string>>> commands = {
      {"Convert", {"convert", "{in}", "-o", "{out}", "--to", "dds", "-q"}},
      {"Cook", {"cook", "{in}", "-o", "{out}", "--to", "dds", "-q"}},
      {"Decode", {"decode", "{dds}", "{out}", "--to", "png"}},
      {"Manifest", {"convert", "{in}", "-o", "{dds}", "--manifest", "{out}", "-q"}},
  };
  const std::vector<std::pair<const char*, Destination>> destinations = {
      {"DeviceNode", Destination::kDeviceNode},
      {"LinkToDevNull", Destination::kLinkToDevNull},
      {"Fifo", Destination::kFifo},
      {"DevStdout", Destination::kDevStdout},
  };
  std::vector<OutputCase> cases;
  static std::vector<std::string> names;  // the case names outlive the table
  names.reserve(commands.size() * destinations.size());
  for (const auto& [command, args] : commands)
    for (const auto& [where, destination] : destinations) {
      names.push_back(std::string(command) + "To" + where);
      cases.push_back({names.back().c_str(), args, destination});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialOutputs, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
