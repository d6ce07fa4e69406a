// The front door for image files: the tool and the texture pipeline read every file they take
// here, whatever its container, with every face, every slice of a volume and every level the file
// holds. DDS files go through the tool's DDS reader (every format of the table, DX10 headers, cube
// maps, volumes), KTX2 files through the KTX2 reader (raw or Zstandard), .astc files through the
// .astc reader, HDR sources (Radiance, OpenEXR) through their readers into linear floats
// (hdr_readers.h); every other file through the reader chain (loaded_image.h), as the loader reads
// it. A further container is one more row of the door's list of readers (any_image.cpp).
#pragma once

#include <cstdint>
#include <span>

#include <optional>
#include "api/win32.h"

#include "imageio/float_image.h"
#include "imageio/ktx2_reader.h"
#include "imageio/loaded_image.h"
#include "imageio/png16_reader.h"
#include "pixel/pixel_box.h"

namespace imageio {

// An image file as records: `records` is level 0 of face 0; further levels hang on nextLevel and
// further cube faces on nextFace. A volume's records show slice 0 of each level; the level's other
// slices follow it in memory, a slice's storage bytes apart. Records may point into the bytes the
// image was read from, which must outlive it.
struct AnyImage {
  LoadedImage records;
  ImageInfo info;  // the size of level 0, its depth (1 unless a volume), the levels and the format
  std::uint32_t faces = 0;   // the records' faces: of every array layer together, layer by layer
  std::uint32_t layers = 0;  // of an array (each with faces / layers faces); 0: not an array
  std::optional<Ktx2Summary> ktx2;  // what a KTX2 file says beyond the records
  // An HDR source's pixels, its one face and level; the records are then empty (no row of the
  // format table holds them) and info.format is 0.
  std::optional<FloatImage> linear;
  // A 16-bit PNG's samples at 16 bits, beside its records (which hold them cut to 8 bits, as the
  // loader reads them).
  std::optional<Rgba16Image> deep;

  // The faces of one array layer (all of them when the file is not an array).
  std::uint32_t FacesPerLayer() const { return layers > 0 ? faces / layers : faces; }

  // The record of level `level` of face `face`, or null past the faces or levels the file holds
  // (and for an HDR source, which has no records).
  const LoadedImage* Record(std::uint32_t face, std::uint32_t level) const;
  // That level's pixels with all its slices, as a box over the records' memory (a source box: no
  // key, no dither); the face and level must exist.
  pixel::PixelBox Box(std::uint32_t face, std::uint32_t level) const;
};

// Reads a whole file held in `bytes` (the caller's) into *image, which must be fresh. S_OK, or a
// failure whose reason LastFailure() holds (base/failure.h): an empty file, one above 4 GiB (the
// readers take 32-bit sizes), or the readers' refusal.
HRESULT ReadAnyImage(std::span<const std::uint8_t> bytes, AnyImage* image);

}  // namespace imageio
