// The SHA-256 of an output, kept with the file (an extended attribute, user.plenvora.sha256) beside
// the size and modification time it had when it was written, so that a later -u run that leaves
// the file alone records its hash without reading it again. A file changed since (another size or
// time) or a file system without user attributes has no recorded hash: the caller hashes it.
#pragma once

#include <optional>
#include <string>

namespace tools {

// Records the hash (64 hex digits) of the file as it is now; failures are ignored (the hash is
// then worked out again when needed).
void RecordHash(const std::string& path, const std::string& sha256);

// The hash recorded for the file, when the file still has the size and time it had then.
std::optional<std::string> RecordedHash(const std::string& path);

}  // namespace tools
