/*
 * Scans a subcommand's arguments in one pass, sorting each into a positional, the help request, a
 * flag or a valued option, and writes option values through the pointers in the caller's rows. The
 * scan stops at the first usage problem, which the caller hands to UsageError to print with the
 * command's usage line. PrintCommandHelp is the stdout counterpart used for --help.
 */
#include "tools/command_args.h"

#include <charconv>
#include <cstdio>

namespace tools {

namespace {

// from_chars takes no sign or spaces for an unsigned type, so "-1", "4x" (text left after the
// digits) and values above 4294967295 (out of range) all give nullopt.
std::optional<std::uint32_t> ParseCount(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

template <class Option>
const Option* FindOption(std::span<const Option> options, std::string_view name) {
  for (const Option& candidate : options)
    if (candidate.name == name) return &candidate;
  return nullptr;
}

}  // namespace

ParsedArgs ParseArgs(std::span<const std::string_view> args, std::span<const IntegerOption> options,
                     std::span<const TextOption> texts, std::span<const FlagOption> flags) {
  ParsedArgs parsed;
  bool optionsEnded = false;
  // The error check in the loop condition ends the scan at the first problem, so later arguments,
  // even --help, are never looked at.
  for (std::size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" and anything not starting with '-' are positionals, as is every argument after
    // "--", e.g. "-x".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    // For "--level=3" the name is "--level"; without '=' it is the whole argument.
    const std::string_view name = arg.substr(0, arg.find('='));
    // A flag matches only without '=': "-q=1" falls through and is an unknown option unless a
    // valued row shares the name.
    if (const FlagOption* flag = FindOption(flags, name); flag != nullptr && name.size() == arg.size()) {
      *flag->value = true;
      continue;
    }
    const IntegerOption* option = FindOption(options, name);
    const TextOption* text = FindOption(texts, name);
    if (option == nullptr && text == nullptr) {
      parsed.error = "unknown option " + std::string(name);
      continue;
    }
    // The value is the text after '=', else the next argument, taken even when it starts with '-';
    // "--level=" gives an empty value, which a text option keeps and ParseCount refuses.
    std::optional<std::string_view> value;
    if (name.size() < arg.size()) {
      value = arg.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    // A text row wins over an integer row of the same name.
    if (!value) {
      parsed.error = std::string(name) + " needs a value";
    } else if (text != nullptr) {
      *text->value = *value;
    } else if (const std::optional<std::uint32_t> count = ParseCount(*value)) {
      *option->value = count;
    } else {
      parsed.error = std::string(name) + " takes a whole number from 0, not '" + std::string(*value) + "'";
    }
  }
  return parsed;
}

int UsageError(const TexCommand& command, std::string_view problem) {
  std::fprintf(stderr, "plenvora-tex %.*s: %.*s\nusage: plenvora-tex %.*s %.*s\n",
               static_cast<int>(command.name.size()), command.name.data(), static_cast<int>(problem.size()),
               problem.data(), static_cast<int>(command.name.size()), command.name.data(),
               static_cast<int>(command.synopsis.size()), command.synopsis.data());
  return kExitUsage;
}

// Prints the usage line, a blank line, the summary, the details, then the shared text.
int PrintCommandHelp(const TexCommand& command, std::string_view shared) {
  std::printf("usage: plenvora-tex %.*s %.*s\n\n%.*s\n%.*s%.*s", static_cast<int>(command.name.size()),
              command.name.data(), static_cast<int>(command.synopsis.size()), command.synopsis.data(),
              static_cast<int>(command.summary.size()), command.summary.data(),
              static_cast<int>(command.details.size()), command.details.data(), static_cast<int>(shared.size()),
              shared.data());
  return kExitOk;
}

}  // namespace tools
