// JSON text for the tool's one-line reports: always valid UTF-8, whatever bytes a file name holds.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The text as a quoted JSON string, with quotes, backslashes and control characters escaped and
// every byte that is not part of well-formed UTF-8 written as U+FFFD.
std::string JsonString(std::string_view text);

// `"key":"name"` for a file name; a name that is not UTF-8 (Linux names are any bytes) also gets
// `,"keyHex":"..."`, its exact bytes in hexadecimal, since its JSON string had to replace some.
std::string JsonNameField(std::string_view key, std::string_view name);

}  // namespace tools
