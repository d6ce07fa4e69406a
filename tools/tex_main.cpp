// plenvora-tex: the texture tool. "plenvora-tex COMMAND [ARGS...]"; --help lists the commands.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/batch_front_end.h"
#include "tools/command_args.h"
#include "tools/limit_options.h"
#include "tools/standard_output.h"
#include "tools/stop_signals.h"
#include "tools/tex_command.h"
#include "tools/version.h"

namespace tools {

namespace {

// Each entry gives the name that main matches against the first argument, and the synopsis and
// summary for the usage line and command list. It also gives the rest of the help text and the
// function that runs the command. The array's order is the order that PrintToolHelp lists and
// TexCommands returns. The details strings start with a new line, and their option descriptions
// are aligned by hand in columns, so text added here has to keep that alignment.
constexpr TexCommand kCommands[] = {
    {"info", "FILE... [--format json|text]",
     "Print what the image readers make of each file, one JSON object per line.",
     "\nEach line reads "
     "{\"file\":...,\"width\":W,\"height\":H,\"depth\":1,\"mipLevels\":N,\"format\":NAME,\"faces\":F};\n"
     "a texture array adds \"layers\":L (F is then the faces of each layer);\n"
     "the format is its table name, or its code in hex when the table does not list it.\n"
     "A KTX2 file adds \"vkFormat\":N,\"supercompression\":\"none\"|\"zstd\",\n"
     "\"colorSpace\":\"srgb\"|\"linear\",\"premultiplied\":true|false.\n"
     "  --format json|text       JSON (the default, for scripts), or a line for people:\n"
     "                           \"FILE: 256 x 256, 9 levels, cube map, BC7; KTX2 vkFormat 146,\n"
     "                           zstd, sRGB\" (a volume shows its depth)\n"
     "A file that cannot be read gives \"FILE: REASON [KIND]\" on stderr; REASON says what\n"
     "went wrong, KIND is bad data, unsupported, over a limit, out of memory or I/O.\n"
     "Exit status: 0 when every file was read, 1 when any failed, 2 for usage errors.\n",
     RunInfo},
    {"decode", "FILE OUT [--level N] [--face N] [--layer N] [--to png|dds]",
     "Write one level of an image as an 8-bit RGBA PNG or A8R8G8B8 DDS, exactly as the system decodes it.",
     "\nThe level of the face is converted into an A8R8G8B8 surface of the same size on the\n"
     "software device, without filtering or colour key.\n"
     "  --level N                the level (default 0, the top)\n"
     "  --face N                 the face of a cube map (default 0, +X)\n"
     "  --layer N                the layer of a texture array (default 0)\n"
     "  --to png|dds             the kind of output for OUT - (default png)\n"
     "OUT ending in .png gives an RGBA PNG, in .dds a DDS of one A8R8G8B8 level; - writes to\n"
     "standard output. OUT ending in .hdr gives a Radiance picture, in .exr an OpenEXR file\n"
     "(float RGBA), of the level's values as floats, as the format stores them (an HDR source's\n"
     "own, a float row's; an 8-bit format's 0 to 1 as stored, no curve). Any other OUT is refused.\n"
     "Exit status: 0 when written, 1 when the file or level cannot be read or written, 2 for\n"
     "usage errors.\n",
     RunDecode},
    {"convert", "IN... -o OUT [options]",
     "Load images into textures with the texture loader and write them as DDS or PNG.",
     "\nEach input goes through the texture loader on its own software device, exactly as a\n"
     "program loading the file would; every option left out passes the loader's default.\n"
     "  -f, --format NAME        texture format, a table name in any case (A8R8G8B8, r5g6b5,\n"
     "                           DXT5, ...) or BC1, BC2, BC3 for DXT1, DXT3, DXT5;\n"
     "                           default: derived from the image and the colour key;\n"
     "                           -f list prints the names\n"
     "  --width W, --height H    texture size, 1 to 16384; default: the image's\n"
     "  --levels N               mip levels, 0 = the full chain (the default)\n"
     "  --filter MODE            filter for the levels made from the image\n"
     "  --mip-filter MODE        filter for the levels made afterwards\n"
     "                           MODE: none|point|linear|tent|box, each optionally followed by\n"
     "                           +dither, +clamp-u, +clamp-v, +clamp-w; or default\n"
     "  --color-key 0xAARRGGBB   pixels of this colour become transparent black; default none\n"
     "  --device PROFILE         software device profile (default modern); --device list\n"
     "  --pool default|managed|systemmem   texture pool (default: default)\n"
     "  --level N                the level a .png output shows (default 0)\n"
     "  --png-level N            zlib level 0-9 of a .png output, with libpng's filter choice (6 is\n"
     "                           libpng's default); default: Paeth rows, run-length deflate (fast)\n"
     "A .dds output receives every level in the texture's own format; a .png output one level\n"
     "decoded to 8-bit RGBA (RGB when the format has no alpha). When the texture is less than\n"
     "asked (fewer levels, a rounded size, a cube map's other faces dropped), a warning line\n"
     "says so on stderr; the exit status does not change.\n",
     RunConvert},
    {"cook", "IN... -o OUT [options]",
     "Cook images into textures the way today's texture pipelines do, written as DDS, KTX2, ASTC or PNG.",
     "\nEvery size gets its full mip chain (level n is max(1, w >> n) x max(1, h >> n)), each level\n"
     "filtered from the one above it in linear light; alpha weights the colour filtering, so\n"
     "transparent pixels never bleed into their neighbours. convert keeps the loader's rules.\n"
     "  -f, --format NAME        output format in any case: A8R8G8B8, X8R8G8B8, R8G8B8, A8B8G8R8,\n"
     "                           L8, A8, R5G6B5, ..., DXT1-DXT5 (BC1, BC2, BC3), ATI1 (BC4),\n"
     "                           ATI2 (BC5), BC7, ASTC4x4 ... ASTC12x12 (.ktx2 or .astc only);\n"
     "                           default A8R8G8B8, or X8R8G8B8 when all is opaque;\n"
     "                           -f list prints the names; float rows RGBA16F (the default for\n"
     "                           HDR sources), RGBA32F, R11G11B10F, RGB9E5, BC6H, BC6H_SF and 16-bit\n"
     "                           RGBA16 hold linear values (an sRGB source is decoded into them);\n"
     "                           HDR sources (.hdr, .exr) go only into these, never clamped; a .png\n"
     "                           of them shows the values clamped to 0..1 and sRGB encoded\n"
     "  --quality fast|normal|high   block encoder effort (default normal; ASTC: the astcenc\n"
     "                           presets fast, medium, thorough)\n"
     "  --weights uniform|perceptual\n"
     "                           colour error weights of the block encoder (default uniform)\n"
     "  --levels N, --no-mips    N levels (0 = the full chain, the default), or level 0 only\n"
     "  --resize WxH             level 0's size; one side left out (\"x256\") keeps the aspect\n"
     "  --max-size N             scale down, aspect kept, until neither side exceeds N\n"
     "  --pow2 up|down|nearest   round each side to a power of two\n"
     "  --resize-filter F, --mip-filter F   box|tent|lanczos3 (defaults lanczos3 and box)\n"
     "  --address clamp|wrap     what filters read past the edges (default clamp)\n"
     "  --linear                 the colour channels are data, not sRGB-encoded colour\n"
     "  --premultiply            store colour multiplied by alpha\n"
     "  --no-alpha               make the texture opaque on purpose (alpha 255, no warning)\n"
     "  --alpha-threshold N      alpha below N (1 to 255) becomes transparent in one-bit alpha\n"
     "                           (DXT1, A1R5G5B5); default 128\n"
     "  --flip-y                 turn every image upside down first (bottom-up texture origins)\n"
     "  --exposure STOPS         multiply colour by 2^STOPS first (float rows and HDR sources)\n"
     "  --coverage REF           keep level 0's share of pixels with alpha >= REF (0 to 1) in\n"
     "                           every level (alpha-tested foliage, fences)\n"
     "  --normal-map             vectors renormalised in every level (implies --linear)\n"
     "  --height-to-normal SCALE the input's red channel is a height map (0 to 1 times SCALE\n"
     "                           texels): it becomes a tangent-space normal map first, y up (green\n"
     "                           up, as OpenGL, glTF and three.js read it), then as --normal-map\n"
     "  --swizzle CCCC           output channels from r, g, b, a, 0, 1 (\"1g0r\": x into alpha)\n"
     "  --dds legacy|dx10        DDS header (default legacy, as convert writes); dx10 records sRGB\n"
     "                           colour with the _SRGB formats. BC7 is always written with dx10\n"
     "                           (the legacy header cannot name it), sRGB recorded only with dx10\n"
     "  --zstd LEVEL             Zstandard supercompression 1-22 of a .ktx2 output, each level alone\n"
     "                           (default none)\n"
     "  --cube PX NX PY NY PZ NZ six images assembled into one cube map (-o OUT.dds or OUT.ktx2)\n"
     "  --array IN...            the images, of one size, assembled into one texture array, in\n"
     "                           order (-o OUT.dds, with the DX10 header, or OUT.ktx2)\n"
     "  --level N                the level a .png output shows (default 0)\n"
     "  --png-level N            zlib level 0-9 of a .png output, as convert takes it\n"
     "-o and --to also take .ktx2: every format with a VkFormat, sRGB unless --linear, premultiplied\n"
     "with --premultiply; an opaque texture without -f is A8R8G8B8 there, and P8, YUY2, X8R8G8B8\n"
     "and the like are refused, naming the nearest format that has one.\n"
     "-o and --to also take .astc (astcenc's file): level 0 of an ASTC format, one 2D image; the\n"
     "levels it leaves out are named in a warning. ASTC normal maps hold x in r, g, b and y in a.\n"
     "A warning (stderr and the manifest; the exit status does not change) says when the texture\n"
     "holds less than the input: alpha dropped or cut to one bit, colour in fewer than 8 bits, as\n"
     "luminance or dropped, channels a BC4/BC5 texture leaves out, fewer levels than --levels.\n"
     "A DDS or KTX2 cube map, volume or array in gives the same kind out, every face, slice or layer\n"
     "cooked; an input the output cannot hold (a cube map into a .png) fails with a message,\n"
     "nothing is dropped.\n",
     RunCook},
    {"compare", "A B [--normal-map] [--all-levels] [--swizzle CCCC]",
     "Print how far two images of the same size are apart, as one JSON line.",
     "\nBoth images are decoded as the system decodes them (top level) and compared per channel:\n"
     "{\"a\":...,\"b\":...,\"width\":W,\"height\":H,\"psnr\":{\"r\":..,\"g\":..,\"b\":..,\"a\":..,\"rgb\":..},\n"
     "\"maxDiff\":{\"r\":..,\"g\":..,\"b\":..,\"a\":..},\"ssim\":..}. PSNR is 10 log10(255^2 / mean\n"
     "squared error) in dB, always a number: channels that agree exactly read 999, above any\n"
     "finite PSNR of 8-bit images. maxDiff is the largest absolute difference of 8-bit values.\n"
     "ssim is the structural similarity of the luma (0.299 R + 0.587 G + 0.114 B), 11x11\n"
     "Gaussian window of sigma 1.5, C1 = (0.01*255)^2, C2 = (0.03*255)^2, averaged over the\n"
     "windows inside the image (Wang et al. 2004); an image under 11 pixels a side is one window.\n"
     "1 means identical.\n"
     "  --normal-map             read red and green as the x and y of two-channel normal maps (z\n"
     "                           rebuilt, as from BC5) and add \"angle\":{\"mean\":..,\"max\":..}, the\n"
     "                           angles between the normals in degrees\n"
     "  --all-levels             compare every level of every face of two textures of the same\n"
     "                           shape, one line each with \"face\":F,\"level\":N after the names\n"
     "  --swizzle CCCC           B was written with cook --swizzle CCCC: undo it before comparing\n"
     "                           (\"1g0r\" puts x back from alpha); channels it did not carry are\n"
     "                           taken from A\n"
     "When either image holds floats (an .hdr or .exr, or a float row such as RGBA16F or BC6H), the\n"
     "two level-0 images are compared as HDR values over R, G, B instead:\n"
     "{\"a\":..,\"b\":..,\"width\":W,\"height\":H,\"rmsle\":..,\"psnrAtExposure\":{\"-4\":..,\"-2\":..,\"0\":..,\n"
     "\"2\":..,\"4\":..}}: RMSLE is the root mean square of log2(1 + x) differences (negatives as 0);\n"
     "each PSNR is taken after scaling both by 2^stops, clamping to 0..1 and sRGB encoding (peak 1,\n"
     "999 where they agree exactly).\n"
     "Exit status: 0 when compared, 1 when an image cannot be read or the sizes differ, 2 for\n"
     "usage errors.\n",
     RunCompare},
};

// Prints the usage lines, then the limit options' help, then one line per command. main sends it
// to stdout when help is asked for and to stderr alongside a usage error.
void PrintToolHelp(std::FILE* out) {
  std::fprintf(out,
               "usage: plenvora-tex COMMAND [ARGS...]\n       plenvora-tex COMMAND --help\n"
               "       plenvora-tex --version\n\n");
  // kLimitOptionsHelp is a string_view and need not end in a null, so it is printed with an
  // explicit length. The format adds the line break before the command list.
  std::fprintf(out, "%.*s\ncommands:\n", static_cast<int>(kLimitOptionsHelp.size()), kLimitOptionsHelp.data());
  // Each name is left-aligned and padded to 8 columns, so the summaries line up for names of up to
  // 8 characters; the longest, "compare", has 7. A longer name would push its summary to the
  // right.
  for (const TexCommand& command : kCommands)
    std::fprintf(out, "  %-8.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
}

}  // namespace

// The table has static storage, so the span stays valid for any caller.
std::span<const TexCommand> TexCommands() { return kCommands; }

}  // namespace tools

// Returns 2 for every usage problem: no arguments, a rejected limit option or an unknown command.
// Otherwise it returns the command's own status after standard output has been checked.
int main(int argc, char** argv) {
  // Runs first, so the stop signals are blocked in the main thread before any other thread starts,
  // and every thread started later inherits that mask.
  tools::StopCleanlyOnSignals();
  // argv[0], the program name, is left out; the views point into argv, whose strings last for the
  // whole run.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // Limit options are handled on the whole argument list before the command name is looked at; a
  // non-empty result names the problem.
  if (const std::string problem = tools::ApplyLimitOptions(args); !problem.empty()) {
    std::fprintf(stderr, "plenvora-tex: %s\n", problem.c_str());
    return tools::kExitUsage;
  }
  // With nothing to run, the help goes to stderr, since it answers a mistake, and the status is 2.
  if (args.empty()) {
    tools::PrintToolHelp(stderr);
    return tools::kExitUsage;
  }
  // Help that was asked for goes to stdout, and FinishStandardOutput turns status 0 into 1 if the
  // text could not be written.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    tools::PrintToolHelp(stdout);
    return tools::FinishStandardOutput(tools::kExitOk);
  }
  // PrintVersion's status is returned as it is, without going through FinishStandardOutput.
  if (args[0] == "--version") return tools::PrintVersion();
  // The first entry whose name equals the argument exactly wins; matching is case-sensitive and
  // takes no abbreviations.
  for (const tools::TexCommand& command : tools::kCommands)
    if (command.name == args[0]) return tools::FinishStandardOutput(command.run(command, std::span(args).subspan(1)));
  // The name is printed with its length because a string_view need not end in a null.
  std::fprintf(stderr, "plenvora-tex: unknown command '%.*s'\n", static_cast<int>(args[0].size()), args[0].data());
  tools::PrintToolHelp(stderr);
  return tools::kExitUsage;
}
