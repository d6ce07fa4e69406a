// plenvora-tex --version, and the man page and bash completion held to the tool's own help: every
// command the help lists (and nothing else) and every option each command's help names.
#include <cctype>
#include <filesystem>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_paths.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kManPage = fs::path(SourceFolder()) / "packaging/plenvora-tex.1";
const fs::path kCompletion = fs::path(SourceFolder()) / "packaging/plenvora-tex.bash-completion";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Roff text as a reader sees the option names in it: "\fB\-\-level\fR" is "--level".
std::string Unescaped(const std::string& roff) {
  return std::regex_replace(std::regex_replace(roff, std::regex(R"(\\f[BIRP])"), ""), std::regex(R"(\\-)"), "-");
}

// True when word occurs in text with no letter, digit or '-' directly around it.
bool HasWord(const std::string& text, const std::string& word) {
  const auto isNamePart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startsWord = at == 0 || !isNamePart(text[at - 1]);
    const std::size_t end = at + word.size();
    if (startsWord && (end == text.size() || !isNamePart(text[end]))) return true;
  }
  return false;
}

class ToolDocs : public TexTool {
 protected:
  // The command names of the tool's --help, in its order.
  std::vector<std::string> HelpCommands() const {
    const ToolRun run = Run({"--help"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> names;
    bool inList = false;
    for (const std::string& line : Lines(run.out)) {
      if (line == "commands:") {
        inList = true;
      } else if (inList && line.starts_with("  ")) {
        names.push_back(line.substr(2, line.find(' ', 2) - 2));
      }
    }
    return names;
  }

  // The options a help names: words starting with '-' after a space, '[' or ','. Without a
  // command, those of the tool's own --help (the limits and --version, taken by every command).
  std::set<std::string> HelpOptions(const std::string& command = "") const {
    const ToolRun run = command.empty() ? Run({"--help"}) : Run({command, "--help"});
    EXPECT_EQ(run.status, 0) << command;
    std::set<std::string> options;
    static const std::regex kOption(R"((^|[\s\[,])(--?[a-z][a-z0-9-]*))");
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), kOption), end; it != end; ++it)
      options.insert((*it)[2]);
    return options;
  }
};

TEST_F(ToolDocs, VersionNamesTheProjectVersionAndTheRevisionOfACheckout) {
  const ToolRun run = Run({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(run.out, parts, std::regex(R"(plenvora-tex (\d+\.\d+\.\d+)( \(([0-9a-z.-]+)\))?\n)")))
      << run.out;
  EXPECT_EQ(parts[1], PLENVORA_EXPECTED_VERSION);
  // Built from a git checkout (a folder or, in a worktree, a file named .git): the revision is there.
  EXPECT_EQ(parts[3].matched, fs::exists(fs::path(SourceFolder()) / ".git")) << run.out;
}

TEST_F(ToolDocs, ManPageDescribesExactlyTheCommandsOfTheHelp) {
  const std::vector<std::string> commands = HelpCommands();
  ASSERT_FALSE(commands.empty());
  const std::vector<std::string> man = Lines(ReadText(kManPage));
  std::vector<std::string> described;  // the first word of each item of the COMMANDS section
  bool inCommands = false;
  for (std::size_t i = 0; i < man.size(); ++i) {
    if (man[i].starts_with(".SH")) inCommands = man[i] == ".SH COMMANDS";
    if (inCommands && man[i] == ".TP" && i + 1 < man.size()) {
      std::istringstream item(man[i + 1]);
      std::string macro, name;
      item >> macro >> name;
      described.push_back(name);
    }
  }
  EXPECT_EQ(described, commands);
}

TEST_F(ToolDocs, CompletionOffersExactlyTheCommandsOfTheHelp) {
  const std::vector<std::string> commands = HelpCommands();
  ASSERT_FALSE(commands.empty());
  std::smatch list;
  const std::string script = ReadText(kCompletion);
  ASSERT_TRUE(std::regex_search(script, list, std::regex(R"(local commands="([^"]*)\")")));
  std::istringstream names(list[1].str());
  const std::vector<std::string> offered{std::istream_iterator<std::string>(names), {}};
  EXPECT_EQ(offered, commands);
}

// The man page's OPTIONS and the completion's words are made from the help by scripts/make_docs.py:
// both files as they stand are what it makes from this build's help.
TEST_F(ToolDocs, ManPageAndCompletionAreMadeFromTheHelp) {
  const std::string command = "/usr/bin/python3 '" + SourceFolder() + "/scripts/make_docs.py' '" + TexToolPath() +
                              "' --check >'" + (dir_ / "check.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadText(dir_ / "check.txt");
}

// Each command's options in the completion are exactly those of its help (and --help, and the limits).
TEST_F(ToolDocs, CompletionOffersEachCommandExactlyItsOptions) {
  const std::string completion = ReadText(kCompletion);
  std::set<std::string> limits = HelpOptions();
  limits.erase("--help"), limits.erase("--version"), limits.erase("-h");
  for (const std::string& command : HelpCommands()) {
    std::smatch line;
    ASSERT_TRUE(std::regex_search(completion, line, std::regex("\\n    " + command + R"re(\) options="([^"]*)")re")))
        << command;
    std::istringstream words(line[1].str());
    std::set<std::string> offered{std::istream_iterator<std::string>(words), {}};
    offered.insert(limits.begin(), limits.end());
    std::set<std::string> expected = HelpOptions(command);
    expected.insert("--help");
    expected.insert(limits.begin(), limits.end());
    EXPECT_EQ(offered, expected) << command;
  }
}

TEST_F(ToolDocs, ManPageAndCompletionNameEveryOptionOfEachCommand) {
  const std::string man = Unescaped(ReadText(kManPage));
  const std::string completion = ReadText(kCompletion);
  std::vector<std::string> commands = HelpCommands();
  commands.insert(commands.begin(), "");
  for (const std::string& command : commands) {
    for (const std::string& option : HelpOptions(command)) {
      EXPECT_TRUE(HasWord(man, option)) << command << " " << option << " is not in the man page";
      EXPECT_TRUE(HasWord(completion, option)) << command << " " << option << " is not in the completion";
    }
  }
}

}  // namespace
