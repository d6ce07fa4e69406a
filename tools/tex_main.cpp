// plenvora-tex: the texture tool. "plenvora-tex COMMAND [ARGS...]"; --help lists the commands.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/command_args.h"
#include "tools/tex_command.h"

namespace {

constexpr TexCommand kCommands[] = {
    {"info", "FILE...", "Print what the image readers make of each file, one JSON object per line.",
     "\nEach line reads {\"file\":...,\"width\":W,\"height\":H,\"depth\":1,\"mipLevels\":N,\"format\":NAME,\"faces\":F};\n"
     "the format is its table name, or its code in hex when the table does not list it.\n"
     "A file no reader accepts gives \"FILE: The data is invalid.\" on stderr.\n"
     "Exit status: 0 when every file was read, 1 when any failed, 2 for usage errors.\n",
     RunInfo},
    {"decode", "FILE OUT.png [--level N] [--face N]",
     "Write one level of an image as an 8-bit RGBA PNG, exactly as the system decodes it.",
     "\nThe level (default 0, the top) of the face (default 0) is converted into an A8R8G8B8\n"
     "surface of the same size on the software device, without filtering or colour key.\n"
     "Exit status: 0 when written, 1 when the file or level cannot be read or written, 2 for\n"
     "usage errors.\n",
     RunDecode},
};

void PrintToolHelp(std::FILE* out) {
  std::fprintf(out, "usage: plenvora-tex COMMAND [ARGS...]\n       plenvora-tex COMMAND --help\n\ncommands:\n");
  for (const TexCommand& command : kCommands)
    std::fprintf(out, "  %-8.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
}

}  // namespace

std::span<const TexCommand> TexCommands() { return kCommands; }

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintToolHelp(stderr);
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintToolHelp(stdout);
    return kExitOk;
  }
  for (const TexCommand& command : kCommands)
    if (command.name == args[0]) return command.run(command, std::span(args).subspan(1));
  std::fprintf(stderr, "plenvora-tex: unknown command '%.*s'\n", static_cast<int>(args[0].size()), args[0].data());
  PrintToolHelp(stderr);
  return kExitUsage;
}
