/*
 * Stores a file's SHA-256 in an extended attribute together with the file's size and modification
 * time at that moment. It gives the hash back only when a stamp rebuilt from the recorded hash and
 * a fresh stat equals the stored value byte for byte. Any change of size or of the nanosecond time
 * therefore makes the record stale.
 */
#include "tools/recorded_hash.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>

namespace tools {

namespace {

constexpr const char* kAttribute = "user.plenvora.sha256";
constexpr std::size_t kHexDigits = 64;

// "HEX SIZE SECONDS.NANOSECONDS" of the file as it is now; empty when it cannot be looked at.
std::string Stamp(const std::string& path, const std::string& sha256) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  // 64 hex digits, two numbers of up to 20 characters, nine nanosecond digits, the separators and
  // the terminator all fit in 128 bytes.
  char text[kHexDigits + 64];
  std::snprintf(text, sizeof text, "%s %lld %lld.%09ld", sha256.c_str(), static_cast<long long>(status.st_size),
                static_cast<long long>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec);
  return text;
}

}  // namespace

void RecordHash(const std::string& path, const std::string& sha256) {
  // Only a hash of exactly 64 characters is recorded, so RecordedHash can split it off by length.
  if (sha256.size() != kHexDigits) return;
  const std::string stamp = Stamp(path, sha256);
  if (!stamp.empty()) setxattr(path.c_str(), kAttribute, stamp.data(), stamp.size(), 0);
}

std::optional<std::string> RecordedHash(const std::string& path) {
  char value[kHexDigits + 64];
  const ssize_t length = getxattr(path.c_str(), kAttribute, value, sizeof value);
  // getxattr gives -1 when the attribute is missing or longer than the buffer (ERANGE). A value no
  // longer than the hash alone is refused too.
  if (length <= static_cast<ssize_t>(kHexDigits)) return std::nullopt;
  const std::string recorded(value, static_cast<std::size_t>(length));
  const std::string sha256 = recorded.substr(0, kHexDigits);
  // Rebuilding the stamp with the recorded hash and the current stat checks size and time in one
  // string comparison.
  if (Stamp(path, sha256) != recorded) return std::nullopt;
  return sha256;
}

}  // namespace tools
