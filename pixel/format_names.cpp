/*
 * Finds format codes by name and suggests the nearest spelling for a mistyped one. Both searches
 * walk the rows through ForEachSpelling, which offers each row's name and then its aliases in
 * table order. Comparison folds only ASCII a-z to upper case. FindFormatByName keeps the first
 * match, and NearestFormatName keeps the first spelling with the strictly smallest distance.
 */
#include "pixel/format_names.h"

#include <algorithm>
#include <vector>

namespace pixel {

namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

// Levenshtein distance over case-folded letters, one row of the table at a time.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Only one row of the table is kept. diagonal carries the previous row's value at j-1. For
  // example, "dxt1" against "DXT5" gives 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (Fold(a[i - 1]) == Fold(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Calls visit(spelling, row) for each row's name and then its aliases, in table order.
template <class Visit>
void ForEachSpelling(std::span<const FormatDesc> rows, Visit visit) {
  for (const FormatDesc& row : rows) {
    visit(row.name, row);
    for (const FormatAlias& alias : kFormatAliases)
      if (alias.name == row.name) visit(alias.alias, row);
  }
}

}  // namespace

std::span<const FormatDesc> LegacyFormats() { return {ListedFormatsBegin(), ListedFormatsEnd()}; }
std::span<const FormatDesc> AllFormats() { return {AllFormatsBegin(), AllFormatsEnd()}; }

std::optional<std::uint32_t> FindFormatByName(std::string_view name, std::span<const FormatDesc> rows) {
  std::optional<std::uint32_t> found;
  ForEachSpelling(rows, [&](std::string_view spelling, const FormatDesc& row) {
    // The first spelling that matches wins, and empty spellings are skipped, so an empty name
    // matches nothing.
    if (!found && !spelling.empty() && EqualIgnoringCase(spelling, name)) found = row.code;
  });
  return found;
}

std::string_view NearestFormatName(std::string_view name, std::span<const FormatDesc> rows) {
  std::string_view nearest;
  // For example, a 4-letter name starts best at 3, so only distances 0 to 2 suggest a spelling.
  // When none qualifies, an empty view is returned.
  std::size_t best = name.size() / 2 + 1;  // more changes than half the letters: no suggestion
  ForEachSpelling(rows, [&](std::string_view spelling, const FormatDesc&) {
    if (const std::size_t distance = EditDistance(name, spelling); distance < best) {
      best = distance;
      nearest = spelling;
    }
  });
  return nearest;
}

}  // namespace pixel
