// Text at the platform's edge: the system keeps Windows-1252 bytes and UTF-16 names, Linux
// and SDL want UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace codepages {

// Every byte maps (the five bytes 1252 leaves undefined become the C1 controls of the same value).
std::string Windows1252ToUtf8(std::string_view text);

// UTF-16 to UTF-8; nullopt when the text holds an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);

// One UTF-16 unit sequence decoded to code points; unpaired surrogates become U+FFFD.
std::u32string DecodeUtf16Lenient(std::u16string_view text);

// The Windows-1252 byte of a code point, or nullopt when 1252 has none.
std::optional<char> CodePointTo1252(char32_t codePoint);

// Appends the UTF-8 form of a code point (which must be a scalar value).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace codepages
