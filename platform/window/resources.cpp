/*
 * Keeps icon groups in a process-wide map keyed by module and resource id. Each group is owned
 * through a unique_ptr, and its raw pointer serves as the HICON handle. Re-registering replaces
 * only the images inside an existing group, so a handle already given out keeps referring to the
 * same object. The reverse lookup from handle to group scans the map comparing pointers.
 */
#include "platform/window/resources.h"

#include <map>
#include <memory>
#include <utility>

namespace platformwindow {
namespace {

// Groups live until the process ends: handles given out stay valid.
std::map<std::pair<HMODULE, UINT>, std::unique_ptr<IconGroup>>& Groups() {
  static std::map<std::pair<HMODULE, UINT>, std::unique_ptr<IconGroup>> groups;
  return groups;
}

}  // namespace

bool RegisterIconGroup(HMODULE module, UINT id, std::vector<IconImage> images) {
  for (const IconImage& image : images)
    if (image.argb.size() != std::uint64_t{image.width} * image.height) return false;
  // operator[] creates an empty slot for a new key.
  auto& slot = Groups()[{module, id}];
  // An existing group is reused, not replaced, so its handle stays the same.
  if (!slot) slot = std::make_unique<IconGroup>();
  slot->images = std::move(images);
  return true;
}

HICON FindIconGroup(HMODULE module, UINT id) {
  const auto found = Groups().find({module, id});
  return found == Groups().end() ? nullptr : found->second.get();
}

const IconGroup* IconGroupFromHandle(HICON icon) {
  for (const auto& [key, group] : Groups())
    if (group.get() == icon) return group.get();
  return nullptr;
}

const IconImage* BestIconImage(const IconGroup& group) {
  const IconImage* best = nullptr;
  for (const IconImage& image : group.images) {
    const auto area = std::uint64_t{image.width} * image.height;
    // Larger area wins, so 32x32 beats 16x16. At equal area, more colours wins, so 256 beats 16. A
    // full tie keeps the earlier image.
    if (!best || area > std::uint64_t{best->width} * best->height ||
        (area == std::uint64_t{best->width} * best->height && image.colorCount > best->colorCount))
      best = &image;
  }
  return best;
}

}  // namespace platformwindow
