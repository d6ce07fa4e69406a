/*
 * Converts a UTF-8 name to Windows-1252 one code point at a time. The whole name is refused at the
 * first lead byte it cannot use, short or bad continuation, overlong form, surrogate or code point
 * past U+10FFFF, and at any character that maps to no byte or to a zero byte.
 */
#include "tools/ansi_name.h"

#include "platform/text/code_pages.h"

namespace tools {

namespace {

// Lead byte: the bits it keeps and the continuation bytes that follow; anything else is refused.
struct LeadByte {
  unsigned char mask, pattern, payload;
  int continuations;
  char32_t smallest;  // shorter forms of a code point are not UTF-8
};
// The masks and patterns do not overlap, so a lead byte matches at most one row; a continuation
// byte (10xxxxxx) or a byte from 0xF8 up matches none and is refused.
constexpr LeadByte kLeads[] = {{0x80, 0x00, 0x7F, 0, 0},
                               {0xE0, 0xC0, 0x1F, 1, 0x80},
                               {0xF0, 0xE0, 0x0F, 2, 0x800},
                               {0xF8, 0xF0, 0x07, 3, 0x10000}};

}  // namespace

std::optional<std::string> AnsiFileName(std::string_view utf8) {
  std::string ansi;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const LeadByte* form = nullptr;
    for (const LeadByte& candidate : kLeads)
      if ((lead & candidate.mask) == candidate.pattern) form = &candidate;
    // Since i is below the size, size - i - 1 cannot wrap, so a sequence cut off by the end of the
    // name is refused before any continuation byte is read.
    if (form == nullptr || static_cast<std::size_t>(form->continuations) > utf8.size() - i - 1) return std::nullopt;
    char32_t codePoint = lead & form->payload;
    for (int k = 1; k <= form->continuations; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      codePoint = codePoint << 6 | (next & 0x3F);
    }
    // An overlong form is refused here: C0 80 decodes to 0, which is below the two-byte smallest
    // of 0x80.
    if (codePoint < form->smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return std::nullopt;
    const std::optional<char> byte = codepages::CodePointTo1252(codePoint);
    // A zero byte would end the name early in any C string that carries it, so it is refused like
    // a missing character.
    if (!byte || *byte == '\0') return std::nullopt;
    ansi += *byte;
    i += 1 + form->continuations;
  }
  return ansi;
}

}  // namespace tools
