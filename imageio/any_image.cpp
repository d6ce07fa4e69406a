// The front door's readers, tried in order: the first that recognises the bytes reads them.
#include "imageio/any_image.h"

#include <algorithm>

#include "base/failure.h"
#include "imageio/astc_file.h"
#include "imageio/dds_file_reader.h"
#include "imageio/dds_layout.h"
#include "imageio/hdr_readers.h"
#include "imageio/ktx2_layout.h"
#include "pixel/format_table.h"

namespace imageio {

namespace {

using enum base::FailureKind;

// AnyBytes says yes to every file, so the reader chain's row catches whatever no container before
// it recognised.
bool AnyBytes(std::span<const std::uint8_t>) { return true; }
bool DdsBytes(std::span<const std::uint8_t> bytes) { return HasDdsMagic(bytes.data(), bytes.size()); }

// The 32-bit size cast keeps every byte because ReadAnyImage has already refused files above 4
// GiB; the DDS reader fills the records, info and layer count itself.
HRESULT ReadDdsImage(std::span<const std::uint8_t> bytes, AnyImage* image) {
  return ReadDdsFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()), image->records, &image->info,
                     &image->layers);
}

bool Ktx2Bytes(std::span<const std::uint8_t> bytes) { return HasKtx2Identifier(bytes.data(), bytes.size()); }

// The summary is read into a local and copied into image->ktx2 only on success, so a refused KTX2
// file leaves ktx2 empty; the layer count comes from that summary.
HRESULT ReadKtx2Image(std::span<const std::uint8_t> bytes, AnyImage* image) {
  Ktx2Summary summary;
  if (const HRESULT hr = ReadKtx2File(bytes, image->records, &image->info, &summary); FAILED(hr)) return hr;
  image->ktx2 = summary;
  image->layers = summary.layers;
  return S_OK;
}

// An HDR reader's float pixels as the image's one face and level.
template <HRESULT (*kRead)(std::span<const std::uint8_t>, FloatImage*)>
HRESULT ReadLinearImage(std::span<const std::uint8_t> bytes, AnyImage* image) {
  FloatImage pixels;
  if (const HRESULT hr = kRead(bytes, &pixels); FAILED(hr)) return hr;
  // Width and height, depth 1, one level and format 0, since no row of the format table holds
  // float pixels and the records stay empty.
  image->info = {pixels.width, pixels.height, 1, 1, 0};
  image->linear = std::move(pixels);
  return S_OK;
}

HRESULT ReadAstcImage(std::span<const std::uint8_t> bytes, AnyImage* image) {
  return ReadAstcFile(bytes, image->records, &image->info);
}

// The chain reads the file as the loader would, which cuts a 16-bit PNG to 8 bits; such a PNG is
// then read a second time into image->deep, and a failure there fails the whole file even though
// the records were read.
HRESULT ReadThroughChain(std::span<const std::uint8_t> bytes, AnyImage* image) {
  if (const HRESULT hr = image->records.ReadImage(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &image->info);
      FAILED(hr))
    return hr;
  if (!IsSixteenBitPng(bytes)) return S_OK;
  Rgba16Image deep;
  if (const HRESULT hr = ReadPng16(bytes, &deep); FAILED(hr)) return hr;
  image->deep = std::move(deep);
  return S_OK;
}

struct FileReader {
  bool (*recognises)(std::span<const std::uint8_t> bytes);
  HRESULT (*read)(std::span<const std::uint8_t> bytes, AnyImage* image);
};

// The reader chain takes whatever no container before it recognised, so it comes last.
constexpr FileReader kFileReaders[] = {
    {DdsBytes, ReadDdsImage},
    {Ktx2Bytes, ReadKtx2Image},
    {HasRadianceSignature, ReadLinearImage<ReadRadiance>},
    {HasOpenExrMagic, ReadLinearImage<ReadOpenExr>},
    {HasAstcMagic, ReadAstcImage},
    {AnyBytes, ReadThroughChain},
};

}  // namespace

// Walks nextFace `face` times from level 0 of face 0, then nextLevel `level` times; a null link
// ends the walk with null. For face 2, level 1 that is records, nextFace, nextFace, nextLevel.
const LoadedImage* AnyImage::Record(std::uint32_t face, std::uint32_t level) const {
  if (linear) return nullptr;
  const LoadedImage* record = &records;
  for (; record != nullptr && face > 0; --face) record = record->nextFace;
  for (; record != nullptr && level > 0; --level) record = record->nextLevel;
  return record;
}

pixel::PixelBox AnyImage::Box(std::uint32_t face, std::uint32_t level) const {
  // Record and FindAnyFormat are dereferenced unchecked, so the face and level must exist and the
  // image must not be an HDR source.
  const LoadedImage& record = *Record(face, level);
  const auto format = static_cast<std::uint32_t>(record.format);
  // Depth halves per level but never drops below 1; a level of 32 or more would shift past the
  // type's width, so it takes 0 and then 1. Depth 8 gives 2 at level 2 and 1 at level 5.
  const std::uint32_t depth = std::max(level < 32 ? info.depth >> level : 0u, 1u);
  const auto bottom = static_cast<std::uint32_t>(record.bottom);
  // A volume's slices all lie in the file, whose size the readers take in 32 bits: a slice fits them.
  const std::uint64_t slice = std::uint64_t{record.pitch} * pixel::StorageRows(*pixel::FindAnyFormat(format), bottom);
  // Only a volume gets a slice stride; a depth of 1 passes 0.
  pixel::PixelBox box = pixel::SurfaceBox(record.pixels, format, record.pitch, static_cast<std::uint32_t>(record.right),
                                          bottom, depth, depth > 1 ? static_cast<std::uint32_t>(slice) : 0);
  box.left = static_cast<std::uint32_t>(record.left);
  box.top = static_cast<std::uint32_t>(record.top);
  box.palette = record.palette;
  return box;
}

HRESULT ReadAnyImage(std::span<const std::uint8_t> bytes, AnyImage* image) {
  // Cleared first so that after a failure LastFailure holds this call's reason.
  base::ClearFailure();
  if (bytes.empty()) return base::Fail(E_FAIL, BadData, "the file is empty");
  if (bytes.size() > 0xFFFFFFFFu)
    return base::Fail(E_FAIL, OverLimit, "the file is larger than 4 GiB, the most the image readers take");
  // The first reader whose test matches reads the file; its failure is returned at once, without
  // trying later rows.
  for (const FileReader& reader : kFileReaders) {
    if (!reader.recognises(bytes)) continue;
    if (const HRESULT hr = reader.read(bytes, image); FAILED(hr)) return hr;
    image->faces = 0;  // an HDR source's empty records count as its one face
    // records itself counts as a face, so an HDR source's empty records give 1.
    for (const LoadedImage* face = &image->records; face != nullptr; face = face->nextFace) ++image->faces;
    return S_OK;
  }
  return base::Fail(E_FAIL, BadData, "not a recognised image format");
}

}  // namespace imageio
