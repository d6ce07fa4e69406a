// The subcommands of plenvora-tex. Each runs on its own arguments (the command name removed)
// and returns the process exit code: 0 done, 1 some input failed, 2 usage error.
#pragma once

#include <span>
#include <string_view>

namespace tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct TexCommand {
  std::string_view name;
  std::string_view synopsis;  // arguments after the name, for the usage line
  std::string_view summary;   // one line for the command list
  std::string_view details;   // the rest of the command's help text
  int (*run)(const TexCommand& self, std::span<const std::string_view> args);
};

int RunInfo(const TexCommand& self, std::span<const std::string_view> args);
int RunDecode(const TexCommand& self, std::span<const std::string_view> args);
int RunConvert(const TexCommand& self, std::span<const std::string_view> args);
int RunCook(const TexCommand& self, std::span<const std::string_view> args);
int RunCompare(const TexCommand& self, std::span<const std::string_view> args);

// The command table, in the order --help lists it.
std::span<const TexCommand> TexCommands();

}  // namespace tools
