/*
 * Takes the --limit-* options out of the argument list and writes them into the process-wide image
 * limits. Each option is one table row: its name, the largest value its field holds, whether it
 * takes a K, M or G suffix, and a function that stores into the matching ImageLimits field.
 * ApplyLimitOptions starts from the current limits and parses every recognised option with
 * ParseLimit. Only after all of them parse does it set the limits and replace args with the
 * remaining arguments. On the first error it returns the message and changes neither.
 */
#include "tools/limit_options.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "imageio/image_limits.h"

namespace tools {

namespace {

// largest bounds the value after any suffix is applied, so the narrowing casts in the store
// functions never drop bits.
struct LimitOption {
  std::string_view name;
  std::uint64_t largest;   // the field's type allows no more
  bool takesSizeSuffix;
  void (*store)(imageio::ImageLimits& limits, std::uint64_t value);
};

constexpr LimitOption kLimitOptions[] = {
    {"--limit-width", UINT32_MAX, false, [](imageio::ImageLimits& l, std::uint64_t v) { l.maxWidth = static_cast<std::uint32_t>(v); }},
    {"--limit-height", UINT32_MAX, false, [](imageio::ImageLimits& l, std::uint64_t v) { l.maxHeight = static_cast<std::uint32_t>(v); }},
    {"--limit-pixels", UINT64_MAX, false, [](imageio::ImageLimits& l, std::uint64_t v) { l.maxPixels = v; }},
    {"--limit-memory", UINT64_MAX, true, [](imageio::ImageLimits& l, std::uint64_t v) { l.maxMemory = v; }},
    {"--limit-scans", UINT32_MAX, false, [](imageio::ImageLimits& l, std::uint64_t v) { l.maxJpegScans = static_cast<std::uint32_t>(v); }},
};

struct SizeSuffix {
  char letter;
  unsigned shift;
};
// The shift multiplies by a power of 1024, so 'M' is 1 << 20.
constexpr SizeSuffix kSizeSuffixes[] = {{'K', 10}, {'M', 20}, {'G', 30}};

// A whole number from 1, optionally followed by a size suffix; nullopt when malformed or too large.
std::optional<std::uint64_t> ParseLimit(std::string_view text, const LimitOption& option) {
  // A suffix is looked for only on options that take one. For the others a trailing letter stays
  // in the text, from_chars stops short of it, and the value is refused.
  unsigned shift = 0;
  if (option.takesSizeSuffix && !text.empty()) {
    for (const SizeSuffix& suffix : kSizeSuffixes)
      if (text.back() == suffix.letter) shift = suffix.shift;
    if (shift != 0) text.remove_suffix(1);
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses empty text (a bare "K" included), a sign or trailing characters, a number past 64 bits
  // (from_chars reports out of range), and zero.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  // The comparison uses largest shifted down so the later shift cannot overflow. With
  // --limit-memory, 4G passes because 4 ≤ UINT64_MAX >> 30, and becomes 4 << 30 = 4294967296.
  if (value > (option.largest >> shift)) return std::nullopt;
  return value << shift;
}

}  // namespace

const std::string_view kLimitOptionsHelp =
    "limits, for every command (an image or texture above one is refused, [over a limit]):\n"
    "  --limit-width N, --limit-height N   widest and tallest image in pixels (default 16384)\n"
    "  --limit-pixels N                    most pixels in one image (default 268435456)\n"
    "  --limit-memory SIZE                 largest pixel buffer of one load, a decoded image or a\n"
    "                                      texture with its levels: bytes, or K, M, G (default\n"
    "                                      1431655764, a 16384 x 16384 RGBA texture with its mipmaps)\n"
    "  --limit-scans N                     most scans of one JPEG file (default 100)\n";

std::string ApplyLimitOptions(std::vector<std::string_view>& args) {
  imageio::ImageLimits limits = imageio::CurrentImageLimits();
  std::vector<std::string_view> kept;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Everything from "--" on, the marker included, is kept as it is, so an argument after it is
    // never read as a limit.
    if (arg == "--") {
      kept.insert(kept.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    // The name is the text before the first '=', or the whole argument when there is none:
    // "--limit-width=8" gives "--limit-width".
    const std::string_view name = arg.substr(0, arg.find('='));
    const LimitOption* option = nullptr;
    for (const LimitOption& candidate : kLimitOptions)
      if (candidate.name == name) option = &candidate;
    if (option == nullptr) {
      kept.push_back(arg);
      continue;
    }
    std::optional<std::string_view> text;
    // After '=', the value is the rest of the argument, possibly empty, which ParseLimit refuses.
    // Without '=', the next argument is consumed as the value even when it looks like an option.
    if (name.size() < arg.size()) {
      text = arg.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
      text = args[++i];
    }
    // This happens only when the option is the last argument and has no '='.
    if (!text) return std::string(name) + " needs a value";
    const std::optional<std::uint64_t> value = ParseLimit(*text, *option);
    if (!value)
      return std::string(name) + (option->takesSizeSuffix ? " takes a size from 1 (bytes, or with K, M or G), not '"
                                                           : " takes a whole number from 1, not '") +
             std::string(*text) + "'";
    // A later occurrence of the same option overwrites an earlier one.
    option->store(limits, *value);
  }
  imageio::SetImageLimits(limits);
  args = std::move(kept);
  return {};
}

}  // namespace tools
