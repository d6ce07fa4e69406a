// PNG through libpng.
//
// Accepts: every colour type and bit depth libpng reads, interlaced or not, coming out as
// L8 (grey), A8L8 (grey with alpha or a tRNS colour), X8R8G8B8 (RGB), A8R8G8B8 (RGB with alpha
// or a tRNS colour) or P8 (palette, one index per byte, with a 256-entry palette). 16-bit
// samples are cut to 8 bits. A gAMA chunk without sRGB gamma-corrects the samples for a screen
// gamma of 2.2; palette images get the same correction through their palette entries.
// Refuses: data not starting with the PNG signature (or a prefix of it), library errors of any
// kind (damaged chunks, bad CRCs, data ending early), unexpected channel counts after the
// transforms, and images above the limits (image_limits.h). Library messages and warnings are
// never shown; a library error becomes the refusal's reason, and data ending early names the
// chunk it ends in.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include <png.h>

#include "api/d3d8.h"
#include "base/failure.h"
#include "imageio/image_memory.h"
#include "imageio/readers.h"

namespace imageio {

namespace {

struct PngMemoryReader {
  const std::uint8_t* cursor;
  std::uint32_t remaining;
};

// The last warning libpng gave and the chunk it gave it in. libpng warns about each fault of a
// header before it refuses the header as a whole, so a refusal in the same chunk is explained by
// its warning ("Invalid IHDR data" after "Image width exceeds user limit in IHDR").
struct PngWarning {
  char text[96] = {};
  png_uint_32 chunk = 0;
};

// Library structures and the row array of one read. They live in ReadPng's frame, outside the
// frame the library jumps from, so every way out frees them.
struct PngSession {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
  PngMemoryReader reader{};
  PngWarning warning;  // the library's error pointer

  ~PngSession() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    delete[] rows;
  }
};

// Where in the file libpng was reading when the data ran out, as the end of "file ends ...".
void DescribeShortRead(png_structp png, char (&text)[64]) {
  const png_uint_32 state = png_get_io_state(png) & PNG_IO_MASK_LOC;
  if (state == PNG_IO_SIGNATURE) {
    std::snprintf(text, sizeof text, "file ends inside the signature");
    return;
  }
  const png_uint_32 type = png_get_io_chunk_type(png);
  const char chunk[5] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                         static_cast<char>(type), '\0'};
  if (state == PNG_IO_CHUNK_DATA) {
    std::snprintf(text, sizeof text, "file ends inside the %s data", chunk);
  } else if (state == PNG_IO_CHUNK_CRC) {
    std::snprintf(text, sizeof text, "file ends inside the %s CRC", chunk);
  } else if (type == 0) {
    std::snprintf(text, sizeof text, "file ends before the first chunk");
  } else {
    std::snprintf(text, sizeof text, "file ends after the %s chunk", chunk);
  }
}

void PngReadFromMemory(png_structp png, png_bytep destination, png_size_t length) {
  auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
  if (length > reader->remaining) {
    char text[64];
    DescribeShortRead(png, text);
    png_error(png, text);
  }
  std::memcpy(destination, reader->cursor, length);
  reader->cursor += length;
  reader->remaining -= static_cast<std::uint32_t>(length);
}

struct MessageKind {
  std::string_view words;  // lower case
  base::FailureKind kind;
};

// libpng reports limits and memory shortage only in its message text; the first match wins.
// clang-format off
constexpr MessageKind kMessageKinds[] = {
    {"limit", base::FailureKind::OverLimit},          {"too large", base::FailureKind::OverLimit},
    {"too many bytes", base::FailureKind::OverLimit}, {"too much memory", base::FailureKind::OverLimit},
    {"memory", base::FailureKind::OutOfMemory},
};
// clang-format on

base::FailureKind KindOfMessage(std::string_view message) {
  const auto sameLetter = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
  for (const MessageKind& row : kMessageKinds)
    if (std::search(message.begin(), message.end(), row.words.begin(), row.words.end(), sameLetter) != message.end())
      return row.kind;
  return base::FailureKind::BadData;
}

// Only reached after the signature matched, so every library error is a reason.
[[noreturn]] void PngErrorJump(png_structp png, png_const_charp message) {
  const auto* warning = static_cast<const PngWarning*>(png_get_error_ptr(png));
  if (warning->text[0] != '\0' && warning->chunk == png_get_io_chunk_type(png)) {
    const base::FailureKind warned = KindOfMessage(warning->text);
    base::Fail(E_FAIL, warned != base::FailureKind::BadData ? warned : KindOfMessage(message), "PNG: %s (%s)", message,
               warning->text);
  } else {
    base::Fail(E_FAIL, KindOfMessage(message), "PNG: %s", message);
  }
  std::longjmp(png_jmpbuf(png), 1);
}

// Warnings are never shown; the last one is kept to explain a refusal that follows it.
void PngKeepWarning(png_structp png, png_const_charp message) {
  auto* warning = static_cast<PngWarning*>(png_get_error_ptr(png));
  std::snprintf(warning->text, sizeof warning->text, "%s", message);
  warning->chunk = png_get_io_chunk_type(png);
}

struct ColorTypeFormat {
  int colorType;
  D3DFORMAT startFormat;
};

// clang-format off
constexpr ColorTypeFormat kStartFormats[] = {
    {PNG_COLOR_TYPE_GRAY, D3DFMT_L8},         {PNG_COLOR_TYPE_RGB, D3DFMT_R8G8B8},
    {PNG_COLOR_TYPE_PALETTE, D3DFMT_P8},      {PNG_COLOR_TYPE_GRAY_ALPHA, D3DFMT_A8L8},
    {PNG_COLOR_TYPE_RGB_ALPHA, D3DFMT_A8R8G8B8},
};
// clang-format on

std::uint32_t ExpectedChannels(std::uint32_t format) {
  if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) return 4;
  return format == D3DFMT_A8L8 ? 2 : 1;
}

// The palette's gamma table: identity unless both gammas are set.
void BuildPaletteGammaTable(float fileGamma, float screenGamma, std::uint8_t table[256]) {
  const bool correct = fileGamma > 1e-6 && screenGamma > 1e-6;
  for (int i = 0; i < 256; ++i) {
    table[i] = correct
                   ? static_cast<std::uint8_t>(
                         std::pow(i * 0.00392156862745098, 1.0 / (double{fileGamma} * double{screenGamma})) * 255 + 0.5)
                   : static_cast<std::uint8_t>(i);
  }
}

// The file's palette with its transparency, gamma-corrected; entries past it opaque white.
HRESULT BuildPalette(LoadedImage& image, const png_color* colors, int colorCount, const png_byte* alphas,
                     int alphaCount, const std::uint8_t gammaTable[256]) {
  const HRESULT hr = AllocateWhitePalette(image, "PNG");
  if (FAILED(hr)) return hr;
  for (int i = 0; i < colorCount && i < 256; ++i) {
    image.palette[i] = PALETTEENTRY{gammaTable[colors[i].red], gammaTable[colors[i].green], gammaTable[colors[i].blue],
                                    i < alphaCount ? alphas[i] : png_byte{0xFF}};
  }
  return S_OK;
}

// Every libpng call after the recovery point is set. Errors leave through PngErrorJump.
HRESULT DecodePng(PngSession& session, LoadedImage& image) {
  png_structp png = session.png;
  png_infop info = session.info;
  png_set_read_fn(png, &session.reader, PngReadFromMemory);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  // The size first; the memory is checked once the transforms give the row size.
  if (const HRESULT hr = CheckImageLimits("PNG", width, height, 0); FAILED(hr)) return hr;

  std::uint32_t format = 0;
  for (const ColorTypeFormat& row : kStartFormats)
    if (row.colorType == colorType) format = row.startFormat;
  if (format == 0)
    return base::Fail(E_FAIL, base::FailureKind::Unsupported, "PNG: colour type %d is not supported", colorType);
  if (bitDepth == 16) png_set_strip_16(png);
  if (bitDepth < 8) png_set_packing(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand(png);

  float fileGamma = 0, screenGamma = 0;
  int intent = 0;
  double gamma = 0;
  if (png_get_sRGB(png, info, &intent) != 0) {
    png_set_sRGB(png, info, intent);
  } else if (png_get_gAMA(png, info, &gamma) != 0) {
    png_set_gamma(png, 2.2, gamma);
    fileGamma = static_cast<float>(gamma);
    screenGamma = 2.2f;
  }

  if (format != D3DFMT_P8 && png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
    png_set_expand(png);
    format = format == D3DFMT_R8G8B8 ? D3DFMT_A8R8G8B8 : format == D3DFMT_L8 ? D3DFMT_A8L8 : format;
  }
  if (format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8) png_set_bgr(png);
  if (format == D3DFMT_R8G8B8) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    format = D3DFMT_X8R8G8B8;
  }

  // The palette as the file states it. libpng gamma-corrects its own copy when the rows are set
  // up; taking it now keeps the correction from being applied twice.
  png_color colors[256];
  int colorCount = 0;
  png_colorp filePalette = nullptr;
  if (format == D3DFMT_P8 && png_get_valid(png, info, PNG_INFO_PLTE) != 0 &&
      png_get_PLTE(png, info, &filePalette, &colorCount) != 0) {
    colorCount = colorCount > 256 ? 256 : colorCount;
    std::memcpy(colors, filePalette, sizeof(png_color) * static_cast<std::size_t>(colorCount));
  }

  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (const std::uint32_t channels = png_get_channels(png, info); channels != ExpectedChannels(format))
    return base::Fail(E_FAIL, base::FailureKind::Unsupported,
                      "PNG: %u channels after the transforms where %u were expected", channels,
                      ExpectedChannels(format));

  image.format = static_cast<std::int32_t>(format);
  const png_size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes > 0xFFFFFFFFu)
    return base::Fail(E_FAIL, base::FailureKind::OverLimit, "PNG: a row of %u pixels takes more than 4 GiB", width);
  const std::uint32_t pitch = static_cast<std::uint32_t>(rowBytes);
  HRESULT hr = AllocatePixels(image, width, height, pitch, "PNG");
  if (FAILED(hr)) return hr;
  session.rows = new (std::nothrow) png_bytep[height];
  if (session.rows == nullptr)
    return base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "PNG: no memory for the table of %u rows", height);
  for (png_uint_32 y = 0; y < height; ++y) session.rows[y] = image.pixels + std::size_t{y} * pitch;
  png_read_image(png, session.rows);

  if (format == D3DFMT_P8) {
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS) == 0 || png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) == 0)
      alphaCount = 0;
    std::uint8_t gammaTable[256];
    BuildPaletteGammaTable(fileGamma, screenGamma, gammaTable);
    hr = BuildPalette(image, colors, colorCount, alphas, alphaCount, gammaTable);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT ReadPng(LoadedImage& image, const std::uint8_t* data, std::uint32_t size) {
  if (png_sig_cmp(data, 0, size) != 0) return E_FAIL;  // not a PNG file
  PngSession session;
  session.reader = PngMemoryReader{data, size};
  session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session.warning, PngErrorJump, PngKeepWarning);
  if (session.png == nullptr)
    return base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "PNG: no memory for the decoder");
  session.info = png_create_info_struct(session.png);
  if (session.info == nullptr)
    return base::Fail(E_OUTOFMEMORY, base::FailureKind::OutOfMemory, "PNG: no memory for the decoder");
  // Nothing in this frame changes between setjmp and a jump: the session is reached by reference.
  if (setjmp(png_jmpbuf(session.png)) != 0) return E_FAIL;
  return DecodePng(session, image);
}

}  // namespace imageio
