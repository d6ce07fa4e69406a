// JPEG through libjpeg.
//
// Accepts: whatever libjpeg decodes with its default settings into grey (to L8) or RGB (to
// X8R8G8B8, bytes blue, green, red, 0): baseline, progressive, any subsampling. Colour rows are
// asked for in libjpeg-turbo's blue-green-red-X order, which carries the same sample values.
// Refuses: data without a JPEG header, four-component (CMYK, YCCK) files, library errors of any
// kind, library warnings about damaged data, files of more than kMaxScans scans, and images
// above the limits (image_limits.h; libjpeg's own working memory is held to the memory limit).
// The memory source hands the whole block over again when the decoder asks for more, so a file
// cut short inside its scan data reads on from the block's first byte; after kMaxBlockPasses
// hand-overs the read fails instead, since marker segments can otherwise cycle through the
// repeated block for ever. Library messages and warnings are never shown; a library error on
// data that starts with a start-of-image marker becomes the refusal's reason.
// Warnings end the read because libjpeg goes on after them with made-up data, which is how a
// small file keeps the decoder busy for a long time (scans repeated over and over); the scan
// limit ends the same trick played with a progression that draws no warning.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jerror.h>
#include <jpeglib.h>

#include "api/d3d8.h"
#include "base/failure.h"
#include "imageio/fourth_byte_clear.h"
#include "imageio/image_memory.h"
#include "imageio/readers.h"

namespace imageio {

namespace {

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

struct JpegMemorySource {
  jpeg_source_mgr pub;
  const JOCTET* start;
  std::uint32_t size;
  std::uint32_t passes;  // times the block has been handed over
};

// A decode that is going anywhere meets a marker soon after the block starts again.
constexpr std::uint32_t kMaxBlockPasses = 4;


// Warnings about the file's metadata, after which the image itself decodes as written.
constexpr int kHarmlessWarnings[] = {JWRN_JFIF_MAJOR, JWRN_ADOBE_XFORM};

struct LibraryErrorKind {
  int code;
  base::FailureKind kind;
};

// Library errors that are not damage in the data; every other one is.
// clang-format off
constexpr LibraryErrorKind kLibraryErrorKinds[] = {
    {JERR_OUT_OF_MEMORY, base::FailureKind::OutOfMemory},      {JERR_IMAGE_TOO_BIG, base::FailureKind::OverLimit},
    {JERR_WIDTH_OVERFLOW, base::FailureKind::OverLimit},       {JERR_BAD_PRECISION, base::FailureKind::Unsupported},
    {JERR_ARITH_NOTIMPL, base::FailureKind::Unsupported},      {JERR_SOF_UNSUPPORTED, base::FailureKind::Unsupported},
    {JERR_CONVERSION_NOTIMPL, base::FailureKind::Unsupported}, {JERR_NOTIMPL, base::FailureKind::Unsupported},
    {JERR_NOT_COMPILED, base::FailureKind::Unsupported},       {JERR_EMPTY_IMAGE, base::FailureKind::Unsupported},
};
// clang-format on

bool StartsWithImageMarker(const JpegMemorySource* source) {
  return source != nullptr && source->size >= 2 && source->start[0] == 0xFF && source->start[1] == 0xD8;
}

// The library's message as the reason, for data that is a JPEG file at all. An error met after
// the block was handed over again comes from reading past the end of the data.
void RecordLibraryError(j_common_ptr cinfo) {
  const auto* source = reinterpret_cast<const JpegMemorySource*>(reinterpret_cast<j_decompress_ptr>(cinfo)->src);
  if (!StartsWithImageMarker(source)) return;  // not a JPEG file: no reason
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  const int code = cinfo->err->msg_code;
  if (code == JERR_NO_BACKING_STORE) {  // the library's words for "working memory above max_memory_to_use"
    base::Fail(E_FAIL, base::FailureKind::OverLimit,
               "JPEG: decoding needs more working memory than the limit of %llu bytes",
               static_cast<unsigned long long>(MaxImageBytes()));
    return;
  }
  base::FailureKind kind = base::FailureKind::BadData;
  for (const LibraryErrorKind& row : kLibraryErrorKinds)
    if (row.code == code) kind = row.kind;
  if (kind == base::FailureKind::BadData && source->passes > 1) {
    base::Fail(E_FAIL, kind, "JPEG: file ends early (%s)", message);
  } else {
    base::Fail(E_FAIL, kind, "JPEG: %s", message);
  }
}

[[noreturn]] void EndRead(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  RecordLibraryError(cinfo);
  EndRead(cinfo);
}

// Level -1 is a warning (the message code is already set); higher levels are trace messages.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  for (int harmless : kHarmlessWarnings)
    if (cinfo->err->msg_code == harmless) return;
  JpegErrorExit(cinfo);
}

// The progress monitor and the scan limit of the read it watches.
struct JpegScanWatch {
  jpeg_progress_mgr pub;  // first, so the library's pointer to it is a pointer to the watch
  std::uint32_t maxScans;
};

// Called while the decoder takes in each scan.
void JpegCountScans(j_common_ptr cinfo) {
  const int scans = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
  const std::uint32_t maxScans = reinterpret_cast<const JpegScanWatch*>(cinfo->progress)->maxScans;
  if (scans <= 0 || static_cast<std::uint32_t>(scans) <= maxScans) return;
  base::Fail(E_FAIL, base::FailureKind::OverLimit, "JPEG: more than %u scans", maxScans);
  EndRead(cinfo);
}

void JpegIgnoreMessage(j_common_ptr) {}
void JpegSourceNoOp(j_decompress_ptr) {}

boolean JpegFillInput(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<JpegMemorySource*>(cinfo->src);
  if (source->passes == kMaxBlockPasses) ERREXIT(cinfo, JERR_INPUT_EOF);
  ++source->passes;
  source->pub.next_input_byte = source->start;
  source->pub.bytes_in_buffer = source->size;
  return TRUE;
}

// A skip past the end of the block stops at its end; the next read starts the block again.
void JpegSkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = cinfo->src;
  const std::size_t step = static_cast<unsigned long>(count) < source->bytes_in_buffer ? static_cast<std::size_t>(count)
                                                                                       : source->bytes_in_buffer;
  source->next_input_byte += step;
  source->bytes_in_buffer -= step;
}

void InstallMemorySource(jpeg_decompress_struct& cinfo, const std::uint8_t* data, std::uint32_t size) {
  auto* source = static_cast<JpegMemorySource*>(
      (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
  source->pub.init_source = JpegSourceNoOp;
  source->pub.fill_input_buffer = JpegFillInput;
  source->pub.skip_input_data = JpegSkipInput;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = JpegSourceNoOp;
  source->pub.next_input_byte = nullptr;
  source->pub.bytes_in_buffer = 0;  // the first read calls JpegFillInput
  source->start = data;
  source->size = size;
  source->passes = 0;
  cinfo.src = &source->pub;
}

struct ColorSpaceName {
  J_COLOR_SPACE space;
  const char* name;
};

constexpr ColorSpaceName kColorSpaceNames[] = {
    {JCS_GRAYSCALE, "grey"}, {JCS_RGB, "RGB"}, {JCS_YCbCr, "YCbCr"}, {JCS_CMYK, "CMYK"}, {JCS_YCCK, "YCCK"},
};

HRESULT RefuseColorSpace(const jpeg_decompress_struct& cinfo) {
  for (const ColorSpaceName& row : kColorSpaceNames)
    if (row.space == cinfo.jpeg_color_space)
      return base::Fail(E_FAIL, base::FailureKind::Unsupported, "JPEG: %s images of %d components are not supported",
                        row.name, cinfo.num_components);
  return base::Fail(E_FAIL, base::FailureKind::Unsupported, "JPEG: colour space %d with %d components is not supported",
                    static_cast<int>(cinfo.jpeg_color_space), cinfo.num_components);
}

// Every libjpeg call of one read. Library errors leave through JpegErrorExit to the recovery
// point in ReadJpeg; the pixel buffer is attached to the record as soon as it exists.
HRESULT DecodeJpeg(jpeg_decompress_struct& cinfo, LoadedImage& image, const std::uint8_t* data, std::uint32_t size) {
  jpeg_create_decompress(&cinfo);
  JpegScanWatch progress{};  // the library keeps its counters here while it runs
  progress.pub.progress_monitor = JpegCountScans;
  progress.maxScans = CurrentImageLimits().maxJpegScans;
  cinfo.progress = &progress.pub;
  cinfo.mem->max_memory_to_use = static_cast<long>(MaxImageBytes());
  InstallMemorySource(cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.out_color_space == JCS_RGB) cinfo.out_color_space = JCS_EXT_BGRX;
  // Grey rows take a byte per pixel, every other output four; known before anything is decoded.
  const std::uint64_t outputBytes =
      std::uint64_t{cinfo.image_width} * cinfo.image_height * (cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 4);
  if (const HRESULT hr = CheckImageLimits("JPEG", cinfo.image_width, cinfo.image_height, outputBytes); FAILED(hr))
    return hr;
  jpeg_start_decompress(&cinfo);

  const std::uint32_t width = cinfo.output_width, height = cinfo.output_height;
  const bool grey = cinfo.output_components == 1;
  if (!grey && cinfo.out_color_space != JCS_EXT_BGRX) return RefuseColorSpace(cinfo);
  image.format = grey ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
  const std::uint32_t pitch = grey ? width : width * 4;  // libjpeg keeps dimensions below 65536
  const HRESULT hr = AllocatePixels(image, width, height, pitch, "JPEG");
  if (FAILED(hr)) return hr;
  // Rows are decoded straight into the pixel memory, two a call: an upsampler that makes two rows
  // at once then writes both in place instead of going through its spare row, and the rows are
  // still in the first-level cache when their X bytes are cleared. libjpeg-turbo writes colour
  // rows in our byte order (blue, green, red, X) with the same sample values as its default RGB
  // output, but sets X to 0xFF.
  constexpr std::uint32_t kRowsPerRead = 2;
  JSAMPROW rows[kRowsPerRead];
  const ClearKernel clear = WidestClearKernel();
  while (cinfo.output_scanline < height) {
    const std::uint32_t first = cinfo.output_scanline;
    const std::uint32_t count = std::min(kRowsPerRead, height - first);
    for (std::uint32_t k = 0; k < count; ++k) rows[k] = image.pixels + std::size_t{first + k} * pitch;
    const JDIMENSION read = jpeg_read_scanlines(&cinfo, rows, count);
    if (!grey)
      for (JDIMENSION k = 0; k < read; ++k) ClearFourthBytes(rows[k], width, clear);
  }
  jpeg_finish_decompress(&cinfo);
  return S_OK;
}

}  // namespace

HRESULT ReadJpeg(LoadedImage& image, const std::uint8_t* data, std::uint32_t size) {
  // Both structures live here, outside the frame the library jumps from; nothing in this frame
  // changes between setjmp and a jump, so no local needs to be volatile.
  jpeg_decompress_struct cinfo{};
  JpegErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JpegErrorExit;
  errors.pub.emit_message = JpegEmitMessage;
  errors.pub.output_message = JpegIgnoreMessage;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return E_FAIL;
  }
  const HRESULT hr = DecodeJpeg(cinfo, image, data, size);
  jpeg_destroy_decompress(&cinfo);
  return hr;
}

}  // namespace imageio
