// The record's lifetime rules and the reader chain.
#include "imageio/loaded_image.h"

#include "imageio/readers.h"

namespace {

using Reader = HRESULT (*)(LoadedImage&, const std::uint8_t*, std::uint32_t);

// Tried in this order; the first that accepts the bytes wins. The headerless DIB comes last
// because its only signature is a plausible header size.
constexpr Reader kReaderChain[] = {ReadBmpFile, ReadPpm, ReadDds, ReadJpeg, ReadPng, ReadTga, ReadDib};

// Frees a chain of records linked through nextLevel. Walks it in a loop: a DDS file may chain
// thousands of levels, too many for recursion.
void DeleteLevelChain(LoadedImage* record) {
  while (record != nullptr) {
    LoadedImage* next = record->nextLevel;
    record->nextLevel = nullptr;
    delete record;
    record = next;
  }
}

}  // namespace

LoadedImage::~LoadedImage() { Reset(); }

void LoadedImage::Reset() {
  if (ownsPixels != 0) delete[] pixels;
  if (ownsPalette != 0) delete[] palette;
  pixels = nullptr;
  palette = nullptr;
  ownsPixels = 0;
  ownsPalette = 0;
  DeleteLevelChain(nextLevel);
  nextLevel = nullptr;
  // Faces are few (six at most); each heads its own level chain.
  delete nextFace;
  nextFace = nullptr;
}

HRESULT LoadedImage::ReadImage(const void* data, std::uint32_t size, ImageInfo* info) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  bool accepted = false;
  for (Reader reader : kReaderChain) {
    if (reader(*this, bytes, size) >= 0) {
      accepted = true;
      break;
    }
    Reset();
  }
  if (!accepted) return LOADERR_INVALIDDATA;
  if (info != nullptr) {
    *info = ImageInfo{};
    info->width = static_cast<std::uint32_t>(right);
    info->height = static_cast<std::uint32_t>(bottom);
    info->depth = 1;
    info->mipLevels = 1;
    for (const LoadedImage* level = nextLevel; level != nullptr; level = level->nextLevel) ++info->mipLevels;
    info->format = format;
  }
  return S_OK;
}
