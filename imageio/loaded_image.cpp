// The record's lifetime rules and the reader chain.
#include "imageio/loaded_image.h"

#include <cstdlib>

#include "base/failure.h"
#include "imageio/foreign_formats.h"
#include "imageio/readers.h"

namespace imageio {

namespace {

using Reader = HRESULT (*)(LoadedImage&, const std::uint8_t*, std::uint32_t);

struct ChainReader {
  Reader read;
  bool hasMagic;  // false: recognised only by a plausible header
};

// Tried in this order; the first that accepts the bytes wins. The headerless DIB comes last
// because its only signature is a plausible header size.
constexpr ChainReader kReaderChain[] = {{ReadBmpFile, true}, {ReadPpm, true},  {ReadDds, true}, {ReadJpeg, true},
                                        {ReadPng, true},     {ReadTga, false}, {ReadDib, false}};

// The reason a refused image is reported with, from the most telling source: a reader that knew
// its magic number, then the magic number of a format no reader handles, then a reader that only
// found a plausible header (TGA and DIB headers are easily imitated by chance), then nothing.
void RecordChainRefusal(const base::Failure& magicReader, const base::Failure& headerReader, const std::uint8_t* data,
                        std::uint32_t size) {
  if (!magicReader.Empty()) {
    base::RestoreFailure(magicReader);
  } else if (const char* foreign = NameForeignFormat(data, size); foreign != nullptr) {
    base::Fail(LOADERR_INVALIDDATA, base::FailureKind::Unsupported, "not a supported image format (%s)", foreign);
  } else if (!headerReader.Empty()) {
    base::RestoreFailure(headerReader);
  } else {
    base::Fail(LOADERR_INVALIDDATA, base::FailureKind::BadData, "not a recognised image format");
  }
}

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
  if (ownsPixels != 0) std::free(pixels);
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
  // The first reason of each sort is kept; readers after it only get their turn.
  base::Failure magicReader, headerReader;
  for (const ChainReader& reader : kReaderChain) {
    base::ClearFailure();
    if (reader.read(*this, bytes, size) >= 0) {
      accepted = true;
      base::ClearFailure();
      break;
    }
    Reset();
    base::Failure& kept = reader.hasMagic ? magicReader : headerReader;
    if (kept.Empty()) kept = base::LastFailure();
  }
  if (!accepted) {
    RecordChainRefusal(magicReader, headerReader, bytes, size);
    return LOADERR_INVALIDDATA;
  }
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

}  // namespace imageio
