// Output files that appear complete or not at all, even when the process is stopped by a signal.
//
// A file is written under a short temporary name in its own folder (".plenvora-XXXXXX": any name
// that is legal for the output leaves room for it), then renamed over the output, so readers never
// see a partial file and a failed write leaves nothing behind. The temporary is created
// exclusively (it never follows a link that is already there) with mode 0666 less the umask, or
// with the mode of the file it replaces. Every temporary being written is listed, so a process
// that is told to stop can remove them all before it ends (RemovePendingTemporaries).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace imageio {

// Writes the bytes (the caller's) to `path`. Returns an empty string on success, else one
// sentence in the system's words ("No space left on device"); the failure is also recorded in
// LastFailure() (base/failure.h) with its kind: I/O, or out of memory.
std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Unlinks every temporary being written and keeps new ones from being created: for a process
// that ends right after it (the tool's signal watcher). Writes still running fail, or complete
// their rename if they were past it. Safe to call from any thread.
void RemovePendingTemporaries();

}  // namespace imageio
