// The system's version and the wide-to-ANSI text conversion.
#include <cstring>
#include <string>

#include "platform/file/file_control.h"
#include "platform/text/code_pages.h"

namespace {

DWORD g_platformId = VER_PLATFORM_WIN32_NT;

struct ReportedVersion {
  DWORD platformId, major, minor, build;
};
constexpr ReportedVersion kVersions[] = {
    {VER_PLATFORM_WIN32_NT, 5, 1, 2600},        // Windows XP
    {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222},  // Windows 98 Second Edition
};

// The bytes of the text in the code page; false for a code page this system does not have.
bool Encode(UINT codePage, std::u16string_view wide, LPCSTR defaultChar, std::string* out, bool* usedDefault) {
  const std::u32string codePoints = codepages::DecodeUtf16Lenient(wide);
  if (codePage == CP_UTF8) {
    for (const char32_t cp : codePoints) codepages::AppendUtf8(*out, cp);
    return true;
  }
  if (codePage != CP_ACP) return false;
  for (const char32_t cp : codePoints) {
    if (const auto byte = codepages::CodePointTo1252(cp)) {
      *out += *byte;
    } else {
      *out += defaultChar ? *defaultChar : '?';
      *usedDefault = true;
    }
  }
  return true;
}

}  // namespace

namespace platformfile {
void ReportPlatform(DWORD platformId) { g_platformId = platformId; }
}  // namespace platformfile

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (const ReportedVersion& version : kVersions) {
    if (version.platformId != g_platformId) continue;
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwBuildNumber = version.build;
    info->dwPlatformId = version.platformId;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
  }
  return 1;
}

// CP_ACP is Windows-1252 here. wideCount -1 takes the text up to and with its terminator.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault) {
  if (flags != 0) {  // no conversion flags are supported
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (!wide || wideCount == 0 || wideCount < -1 || outBytes < 0 || (outBytes > 0 && !out) ||
      (codePage == CP_UTF8 && (defaultChar || usedDefault))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t units =
      wideCount == -1 ? std::char_traits<char16_t>::length(wide) + 1 : static_cast<std::size_t>(wideCount);
  std::string bytes;
  bool defaulted = false;
  if (!Encode(codePage, std::u16string_view(wide, units), defaultChar, &bytes, &defaulted)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (usedDefault) *usedDefault = defaulted ? 1 : 0;
  if (bytes.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (outBytes == 0) return static_cast<int>(bytes.size());  // the length the caller must provide
  if (bytes.size() > static_cast<std::size_t>(outBytes)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}
