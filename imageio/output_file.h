// Output files that appear complete or not at all, even when the process is stopped by a signal.
//
// A file is written without a name in its own folder (O_TMPFILE), so not even a kill leaves it
// behind; once complete it is linked under a short temporary name (".plenvora-XXXXXX": any name
// that is legal for the output leaves room for it) and renamed over the output, so readers never
// see a partial file and a failed write leaves nothing behind. Where the file system cannot make
// a file without a name, the temporary name is made at once instead. The temporary is created
// exclusively (it never follows a link that is already there) with mode 0666 less the umask, or
// with the mode of the file it replaces. An output that is not a regular file (a device, a FIFO,
// a link to either) is never replaced: it is opened and written through, without the temporary.
// A link to a regular file keeps the link: its target is replaced. Every temporary name is
// listed, so a process that is told to stop can remove them all before it ends
// (RemovePendingTemporaries).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace imageio {

// One output file written in pieces: Open creates the temporary, Append adds bytes to it, Commit
// renames it over the output. A file that is not committed (a failed Append, or the object
// destroyed first) is removed. Each call returns an empty string on success, else one sentence in
// the system's words ("No space left on device"), recorded in LastFailure() (base/failure.h) with
// its kind: I/O, or out of memory; after a failure every later call fails too.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  std::string Open(const std::string& path);
  // The bytes stay the caller's.
  std::string Append(std::span<const std::uint8_t> bytes);
  std::string Commit();

 private:
  std::string Fail(int error);
  void Discard();

  std::string path_, temporary_;
  int fd_ = -1;
  bool writeThrough_ = false;  // path_ is written in place, not replaced
  bool unnamed_ = false;       // fd_ is a file without a name yet (O_TMPFILE); temporary_ is empty
  int error_ = 0;  // the first failure, or 0
};

// Writes the bytes (the caller's) to `path` through an AtomicFile; its result.
std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Whether an output named `path` would be written through (a device, a FIFO, /dev/stdout) rather
// than replaced: such a name need not carry the output's kind as its extension.
bool IsWrittenThrough(const std::string& path);

// Unlinks every temporary being written and keeps new ones from being created: for a process
// that ends right after it (the tool's signal watcher). Writes still running fail, or complete
// their rename if they were past it. Safe to call from any thread.
void RemovePendingTemporaries();

}  // namespace imageio
