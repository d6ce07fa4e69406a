#include "tools/batch_inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "tools/input_file.h"
#include "tools/result_messages.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kImageExtensions[] = {".bmp", ".dib", ".dds", ".jpg", ".jpeg", ".png", ".ppm", ".tga"};

// A folder's identity, so the output folder is recognised under any name.
struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

std::optional<FolderId> IdOf(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return FolderId{status.st_dev, status.st_ino};
}

// Walks below `root` with an explicit stack (trees may be deep); folders that cannot be listed
// become failure lines and the walk goes on.
void Walk(const std::string& root, const std::optional<FolderId>& skip, InputExpansion& out) {
  std::vector<std::string> pending = {""};  // paths below root, "" for root itself
  while (!pending.empty()) {
    const std::string below = std::move(pending.back());
    pending.pop_back();
    const fs::path folder = below.empty() ? fs::path(root) : fs::path(root) / below;
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      entries.push_back(*it);
    if (error) {
      out.failures.push_back({folder.string(), SystemError(error.value())});
      continue;
    }
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> subfolders;
    for (const fs::directory_entry& entry : entries) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with('.')) continue;
      const std::string relative = below.empty() ? name : below + "/" + name;
      std::error_code ignored;
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
        if (!skip || IdOf(entry.path().string()) != skip) subfolders.push_back(relative);
      } else if (entry.is_regular_file(ignored) && HasImageExtension(name)) {
        out.inputs.push_back({entry.path().string(), relative});
      }
    }
    // Last pushed is walked first: reversed, so folders are walked in name order.
    pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
  }
}

constexpr std::size_t kLongestListedName = 4096;             // PATH_MAX
constexpr std::uint64_t kLargestListBytes = 256ull << 20;  // a million names of 256 bytes

// Names from a list file, one a line; false with out.problem set when the list cannot be read.
bool ReadList(std::string_view listName, std::vector<std::string>& names, InputExpansion& out) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (listName != kStandardStream) {
    struct stat status;
    if (stat(std::string(listName).c_str(), &status) == 0 && S_ISDIR(status.st_mode))
      errno = EISDIR;
    else
      file.open(std::string(listName));
    if (!file.is_open()) {
      out.problem = ErrorLine("@" + std::string(listName), SystemError(errno != 0 ? errno : EIO));
      return false;
    }
    in = &file;
  }
  // A name is at most a path's length and the list at most kLargestListBytes, so a device such as
  // /dev/zero or /dev/urandom given as the list is refused instead of filling memory.
  const auto refuse = [&](std::string sentence) {
    out.problem = ErrorLine("@" + std::string(listName), {std::move(sentence), base::FailureKind::OverLimit});
    return false;
  };
  const auto take = [&names](std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == kStandardStream) line = "./-";  // a listed name is a file's, never standard input
    if (!line.empty()) names.push_back(std::move(line));
    line.clear();
  };
  std::string line;
  std::uint64_t listBytes = 0;
  for (int c; (c = in->get()) != std::char_traits<char>::eof();) {
    if (++listBytes > kLargestListBytes)
      return refuse("the list is larger than " + std::to_string(kLargestListBytes >> 20) + " MiB");
    if (c == '\n') {
      take(line);
    } else if (line.size() == kLongestListedName) {
      return refuse("a line is longer than any file name can be; is this a list of names?");
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  take(line);
  return true;
}

}  // namespace

bool HasImageExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(std::begin(kImageExtensions), std::end(kImageExtensions), extension) != std::end(kImageExtensions);
}

InputExpansion ExpandInputs(std::span<const std::string_view> args, bool recursive, const std::string& outputFolder) {
  InputExpansion out;
  const auto readsStandardInput = [](std::string_view arg) { return arg == kStandardStream || arg == "@-"; };
  if (std::count_if(args.begin(), args.end(), readsStandardInput) > 1) {
    out.problem = "standard input can be read once: give - or @- once";
    out.problemIsUsage = true;
    return out;
  }
  const std::optional<FolderId> skip = outputFolder.empty() ? std::nullopt : IdOf(outputFolder);
  for (const std::string_view arg : args) {
    std::vector<std::string> names;
    if (arg.size() > 1 && arg.front() == '@') {
      if (!ReadList(arg.substr(1), names, out)) return out;
      out.fromListOrWalk = true;
    } else {
      names.emplace_back(arg);
    }
    for (std::string& name : names) {
      std::error_code ignored;
      if (recursive && name != kStandardStream && fs::is_directory(name, ignored)) {
        Walk(name, skip, out);
        out.fromListOrWalk = true;
      } else {
        out.inputs.push_back({std::move(name), {}});
      }
    }
  }
  const bool standardInput = std::any_of(out.inputs.begin(), out.inputs.end(),
                                         [](const BatchInput& input) { return input.path == kStandardStream; });
  if (standardInput && (out.inputs.size() > 1 || out.fromListOrWalk)) {
    out.problem = "- (standard input) must be the only input";
    out.problemIsUsage = true;
  }
  return out;
}

}  // namespace tools
