// Argument scanning shared by the subcommands: positionals, "--name VALUE" / "--name=VALUE"
// options with non-negative integer or text values, flags, "--" ending the options, and usage
// errors. A short form ("-j") is one more row pointing at the same value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tex_command.h"

namespace tools {

struct IntegerOption {
  std::string_view name;  // "--level"
  std::optional<std::uint32_t>* value;
};

struct TextOption {
  std::string_view name;  // "--format"
  std::optional<std::string_view>* value;
};

struct FlagOption {
  std::string_view name;  // "-q"
  bool* value;
};

// A command's option rows; shared option sets add their rows to it.
struct OptionTable {
  std::vector<IntegerOption> integers;
  std::vector<TextOption> texts;
  std::vector<FlagOption> flags;
};

struct ParsedArgs {
  std::vector<std::string_view> positionals;
  bool help = false;
  std::string error;  // first usage problem, empty when none
};

ParsedArgs ParseArgs(std::span<const std::string_view> args, std::span<const IntegerOption> options,
                     std::span<const TextOption> texts = {}, std::span<const FlagOption> flags = {});
inline ParsedArgs ParseArgs(std::span<const std::string_view> args, const OptionTable& table) {
  return ParseArgs(args, table.integers, table.texts, table.flags);
}

// Prints "plenvora-tex NAME: problem" and the command's usage line to stderr; returns kExitUsage.
int UsageError(const TexCommand& command, std::string_view problem);
// Prints the command's full help to stdout, then `shared` (the help of an option set the command
// shares with others); returns kExitOk.
int PrintCommandHelp(const TexCommand& command, std::string_view shared = {});

}  // namespace tools
