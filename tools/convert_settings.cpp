/*
 * Parses convert's text options into loader values through small name tables: a filter mode as one
 * selector plus "+"-joined flags, a pool by name, and a colour key as hex. Each parser returns
 * nullopt on any unknown word or bad digit rather than a partial value.
 */
#include "tools/convert_settings.h"

#include <charconv>

namespace tools {

namespace {

template <class Value>
struct Named {
  std::string_view name;
  Value value;
};

// The selector comes first and only once; the flags table holds what may follow it.
constexpr Named<pixel::FilterMode> kSelectors[] = {
    {"none", pixel::FilterSelNone}, {"point", pixel::FilterSelPoint}, {"linear", pixel::FilterSelLinear},
    {"tent", pixel::FilterSelTent}, {"box", pixel::FilterSelBox},
};
constexpr Named<pixel::FilterMode> kFilterFlags[] = {
    {"dither", pixel::FilterDither},
    {"clamp-u", pixel::FilterClampU},
    {"clamp-v", pixel::FilterClampV},
    {"clamp-w", pixel::FilterClampW},
};
constexpr Named<D3DPOOL> kPools[] = {
    {"default", D3DPOOL_DEFAULT},
    {"managed", D3DPOOL_MANAGED},
    {"systemmem", D3DPOOL_SYSTEMMEM},
};

// Linear search for the first row with exactly this name; matching is case-sensitive.
template <class Value, std::size_t N>
std::optional<Value> Find(const Named<Value> (&table)[N], std::string_view name) {
  for (const Named<Value>& row : table)
    if (row.name == name) return row.value;
  return std::nullopt;
}

}  // namespace

std::optional<pixel::FilterMode> ParseFilterMode(std::string_view text) {
  // "default" stands alone and takes no flags.
  if (text == "default") return pixel::FilterDefault;
  const std::size_t plus = text.find('+');
  // The text before the first '+', or all of it when there is none, must be a selector.
  std::optional<pixel::FilterMode> mode = Find(kSelectors, text.substr(0, plus));
  for (std::size_t start = plus; mode && start != std::string_view::npos;) {
    const std::size_t next = text.find('+', start + 1);
    // For "box+dither+clamp-u" this reads "dither", then "clamp-u"; when next is npos the length
    // runs to the end of the text.
    const std::optional<pixel::FilterMode> flag = Find(kFilterFlags, text.substr(start + 1, next - start - 1));
    // One unknown or empty flag, as from a trailing '+', makes the whole result nullopt and ends
    // the loop.
    mode = flag ? std::optional(*mode | *flag) : std::nullopt;
    start = next;
  }
  return mode;
}

std::optional<D3DPOOL> ParsePool(std::string_view text) { return Find(kPools, text); }

std::optional<D3DCOLOR> ParseColorKey(std::string_view text) {
  // The prefix is stripped before digits are counted, so "0x" plus eight digits fits.
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  D3DCOLOR key = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key, 16);
  // Empty text, more than eight digits, or trailing non-hex characters such as "FFG" are all
  // refused.
  if (text.empty() || text.size() > 8 || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return key;
}

}  // namespace tools
