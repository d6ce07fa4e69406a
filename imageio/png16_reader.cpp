#include "imageio/png16_reader.h"

#include <bit>
#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

#include "base/failure.h"
#include "imageio/image_limits.h"

namespace imageio {

namespace {

constexpr std::size_t kIhdrBitDepthOffset = 24;  // signature 8, chunk length 4, "IHDR" 4, width 4, height 4
constexpr int kSixteenBits = 16;
constexpr std::uint32_t kChannels = 4;

// The library's structures, the bytes it reads and the row table, in the frame that calls setjmp;
// reached by reference only, so a jump leaves them whole for the destructor.
struct Png16Read {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> rest;
  std::vector<png_bytep> rows;

  ~Png16Read() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
};

void ReadBytes(png_structp png, png_bytep destination, png_size_t length) {
  auto* read = static_cast<Png16Read*>(png_get_io_ptr(png));
  if (length > read->rest.size()) png_error(png, "the file ends early");
  std::memcpy(destination, read->rest.data(), length);
  read->rest = read->rest.subspan(length);
}

[[noreturn]] void Refuse(png_structp png, png_const_charp message) {
  base::Fail(E_FAIL, base::FailureKind::BadData, "PNG: %s", message);
  std::longjmp(png_jmpbuf(png), 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Every library call after the recovery point; errors leave through Refuse.
HRESULT Decode(Png16Read& read, Rgba16Image* image) {
  png_structp png = read.png;
  png_infop info = read.info;
  png_set_read_fn(png, &read, ReadBytes);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const std::uint64_t bytes = std::uint64_t{width} * height * kChannels * sizeof(std::uint16_t);
  if (const HRESULT hr = CheckImageLimits("PNG", width, height, bytes); FAILED(hr)) return hr;
  png_set_expand(png);  // a tRNS colour to alpha
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
  if constexpr (std::endian::native == std::endian::little) png_set_swap(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_channels(png, info) != kChannels || png_get_bit_depth(png, info) != kSixteenBits)
    return base::Fail(E_FAIL, base::FailureKind::Unsupported,
                      "PNG: the samples are not 16-bit RGBA after the transforms");
  image->rgba.resize(std::size_t{width} * height * kChannels);  // within the memory limit checked above
  read.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    read.rows[y] = reinterpret_cast<png_bytep>(image->rgba.data() + std::size_t{y} * width * kChannels);
  png_read_image(png, read.rows.data());
  image->width = width;
  image->height = height;
  return S_OK;
}

}  // namespace

bool IsSixteenBitPng(std::span<const std::uint8_t> bytes) {
  return bytes.size() > kIhdrBitDepthOffset && png_sig_cmp(bytes.data(), 0, 8) == 0 &&
         std::memcmp(bytes.data() + 12, "IHDR", 4) == 0 && bytes[kIhdrBitDepthOffset] == kSixteenBits;
}

HRESULT ReadPng16(std::span<const std::uint8_t> bytes, Rgba16Image* image) {
  if (!IsSixteenBitPng(bytes))
    return base::Fail(E_FAIL, base::FailureKind::BadData, "PNG: not a PNG file of 16-bit samples");
  try {
    Png16Read read;
    read.rest = bytes;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, IgnoreWarning);
    if (read.png != nullptr) read.info = png_create_info_struct(read.png);
    if (read.info == nullptr)
      return base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "PNG: no memory for the decoder");
    // Nothing in this frame changes between setjmp and a jump: `read` is reached by reference.
    if (setjmp(png_jmpbuf(read.png)) != 0) return E_FAIL;
    return Decode(read, image);
  } catch (const std::bad_alloc&) {
    return base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "PNG: no memory for the 16-bit samples");
  }
}

}  // namespace imageio
