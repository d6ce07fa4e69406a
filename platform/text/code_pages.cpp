/*
 * Converts text between Windows-1252 bytes, UTF-16 units, UTF-8 and UTF-32. The Windows-1252
 * direction is a table lookup only for bytes 0x80 to 0x9F; every other byte keeps its value as a
 * code point. The two UTF-16 decoders share one surrogate-pairing walk and differ only in what
 * happens on an unpaired surrogate: the strict one gives up, the lenient one substitutes U+FFFD
 * and continues. CodePointTo1252 inverts the same table by linear search.
 */
#include "platform/text/code_pages.h"

namespace codepages {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of Windows-1252 equals Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes outside 0x80 to 0x9F become the code point of the same value, so 0xE9 gives U+00E9. Bytes
// in the range index the table at byte minus 0x80.
char32_t From1252(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte; }

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Decodes; calls onLone for an unpaired surrogate and stops when it returns false.
template <class OnCodePoint, class OnLone>
bool WalkUtf16(std::u16string_view text, OnCodePoint onCodePoint, OnLone onLone) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A pair needs a low surrogate after it within bounds, so a high surrogate as the last unit
    // falls through to the lone case.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      onCodePoint(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
      // Skips the low surrogate already consumed by the pair.
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      // Returning false ends the walk at once, so units after the lone surrogate are never
      // visited.
      if (!onLone()) return false;
    } else {
      onCodePoint(unit);
    }
  }
  return true;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two bytes carry 11 bits: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  // Each input byte yields at least one output byte, so this is a lower bound; bytes from 0x80 up
  // yield two or three.
  out.reserve(text.size());
  for (const char c : text) AppendUtf8(out, From1252(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  if (!WalkUtf16(
          text, [&](char32_t cp) { AppendUtf8(out, cp); }, [] { return false; }))
    return std::nullopt;
  return out;
}

std::u32string DecodeUtf16Lenient(std::u16string_view text) {
  std::u32string out;
  // The lone-surrogate callback always returns true, so the walk cannot stop early and its result
  // is not needed.
  WalkUtf16(
      text, [&](char32_t cp) { out += cp; },
      [&] {
        out += U'\uFFFD';
        return true;
      });
  return out;
}

std::optional<char> CodePointTo1252(char32_t cp) {
  // Code points below 0x80 and from 0xA0 to 0xFF are their own byte. Only 0x80 to 0x9F needs the
  // table.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (unsigned i = 0; i < 32; ++i)
    if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

}  // namespace codepages
