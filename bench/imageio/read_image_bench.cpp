// ReadImage on a 2048 x 2048 JPEG and PNG beside libjpeg-turbo and libpng decoding the same
// bytes on their own (memory source, default settings, one output buffer per decode), so the
// reader's own overhead shows. Both files are made from retina_2048.png at start-up.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include "bench/common/test_photo.h"
#include "imageio/loaded_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// libpng write callback: appends each chunk of encoded bytes to the Bytes object that EncodePng
// registered as the io pointer.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

Bytes EncodePng(const RgbPhoto& image) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToBytes, nullptr);
  // 8-bit RGB without interlacing, written one row per call from the photo's packed three-byte
  // pixels.
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < image.height; ++y)
    png_write_row(png, image.rgb.data() + std::size_t{y} * image.width * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct Files {
  std::uint32_t width, height;
  Bytes jpeg, png;
};

const Files& TestFiles() {
  // Both files are encoded once, on the first call, and every benchmark shares them; the JPEG uses
  // quality 90.
  static const Files files = [] {
    const RgbPhoto& source = RetinaPhoto();
    return Files{source.width, source.height, EncodeJpeg(source, 90), EncodePng(source)};
  }();
  return files;
}

void SetPixelRate(benchmark::State& state) {
  const Files& f = TestFiles();
  // kIsIterationInvariantRate multiplies this per-decode count by the iterations and divides by
  // the elapsed time. For 2048 x 2048 the count is about 4.19 MPix per decode.
  state.counters["MPix/s"] =
      benchmark::Counter(double(f.width) * f.height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void ReadImageBench(benchmark::State& state, const Bytes& file, std::int32_t expectedFormat) {
  for (auto _ : state) {
    imageio::LoadedImage image;
    // Each iteration builds and destroys its own LoadedImage, so allocation and release are timed.
    // A failed read or unexpected format marks the run as failed rather than aborting it.
    if (image.ReadImage(file.data(), static_cast<std::uint32_t>(file.size()), nullptr) != S_OK ||
        image.format != expectedFormat)
      state.SkipWithError("ReadImage failed");
    benchmark::DoNotOptimize(image.pixels);
  }
  SetPixelRate(state);
}

void BM_ReadImage_Jpeg(benchmark::State& state) { ReadImageBench(state, TestFiles().jpeg, 22); }
void BM_ReadImage_Png(benchmark::State& state) { ReadImageBench(state, TestFiles().png, 22); }

// Peer: libjpeg-turbo on its own, default settings (RGB rows, three bytes a pixel) or rows of
// four bytes a pixel, the size ReadImage writes, into a new buffer.
void LibjpegDecode(benchmark::State& state, J_COLOR_SPACE outputSpace) {
  const Bytes& file = TestFiles().jpeg;
  for (auto _ : state) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    // The decompressor is created and destroyed inside the loop, so its setup cost is timed along
    // with the decode.
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Set after jpeg_read_header, which fills in the default output colour space, and before
    // jpeg_start_decompress, which fixes output_components from it.
    cinfo.out_color_space = outputSpace;
    jpeg_start_decompress(&cinfo);
    const std::size_t rowBytes = std::size_t{cinfo.output_width} * cinfo.output_components;
    // Sized from output_components: three bytes a pixel for JCS_RGB and four for JCS_EXT_BGRX.
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[rowBytes * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = pixels.get() + std::size_t{cinfo.output_scanline} * rowBytes;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.get());
  }
  SetPixelRate(state);
}

void BM_Libjpeg_Jpeg(benchmark::State& state) { LibjpegDecode(state, JCS_RGB); }
// JCS_EXT_BGRX is a libjpeg-turbo extension that writes B, G, R and one padding byte per pixel.
void BM_Libjpeg_Jpeg_FourBytes(benchmark::State& state) { LibjpegDecode(state, JCS_EXT_BGRX); }

struct MemoryReader {
  const std::uint8_t* at;
};

// libpng read callback: copies the next length bytes and advances the cursor, so successive calls
// walk the file in order.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  std::memcpy(out, reader->at, length);
  reader->at += length;
}

// Peer: libpng on its own, RGB expanded to four bytes a pixel (the size of our output).
void BM_Libpng_Png(benchmark::State& state) {
  const Bytes& file = TestFiles().png;
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{file.data()};
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    // Appends an 0xFF byte after each RGB triple. png_read_update_info then updates rowbytes to
    // four bytes a pixel, which is 8192 for a 2048-wide row.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[rowBytes * height]);
    std::vector<png_bytep> rows(height);
    // png_read_image takes a pointer to every row up front.
    for (std::uint32_t y = 0; y < height; ++y) rows[y] = pixels.get() + y * rowBytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.get());
  }
  SetPixelRate(state);
}

// Each reader is registered beside its library peers, so their rows print next to each other.
BENCHMARK(BM_ReadImage_Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libjpeg_Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libjpeg_Jpeg_FourBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadImage_Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpng_Png)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
