// The BCn encoder (bcn/) beside stb_dxt and libsquish on the committed bench images: MPix/s on one
// core and PSNR measured with an independent decoder, libsquish's for BC1 and BC3 and Pillow's for
// BC4, BC5 and BC7 (libsquish's Decompress does not decode those). Also two workers against one on
// a 2048 x 2048 image. The peers are measured here only; nothing of theirs is used by the product.
// BC7's peer, bc7enc, is a program of its own: bench/bc7_goals.py measures it and puts these rows
// beside it.
//
// Counters: MPix/s; PSNR (BC1: RGB, BC3: alpha, BC4: red, BC5: red and green together, BC7: RGB)
// and per channel PSNR_R, PSNR_G, PSNR_B, PSNR_A where the format carries the channel. BC7 also:
// PSNR_AW, RGB weighted by source alpha (images with alpha); AlphaNot255, texels of an opaque image
// that decode with alpha below 255; AlphaWrong, texels of an image whose alpha is only 0 and 255
// that decode with another alpha.
// For medians: --benchmark_repetitions=3.
#include <benchmark/benchmark.h>

#include <squish.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include "bcn/bcn.h"
#include "bench/bcn/block_dds.h"
#include "bench/common/bench_images.h"

namespace {

enum class Kind { kBC1, kBC3, kBC4, kBC5, kBC7 };
struct KindRow {
  const char* name;
  bcn::Format format;
  int squishFlags;           // libsquish format flag; 0 where its decoder cannot be used
  const char* pillowFourCC;  // DDS FourCC for Pillow where libsquish cannot decode
  std::uint32_t dxgiFormat;  // with FourCC DX10: the DXGI format of the DX10 header
  std::uint32_t channels;    // bit c: channel c (R, G, B, A) is measured
  std::uint32_t psnrChannels;
};
constexpr KindRow kKinds[] = {
    {"BC1", bcn::Format::kBC1, squish::kDxt1, nullptr, 0, 0x7, 0x7},
    {"BC3", bcn::Format::kBC3, squish::kDxt5, nullptr, 0, 0xF, 0x8},
    {"BC4", bcn::Format::kBC4, 0, "ATI1", 0, 0x1, 0x1},
    {"BC5", bcn::Format::kBC5, 0, "ATI2", 0, 0x3, 0x3},
    {"BC7", bcn::Format::kBC7, 0, "DX10", 98, 0xF, 0x7},
};
const KindRow& Row(Kind k) { return kKinds[static_cast<int>(k)]; }

// An image as R, G, B, A bytes; BC1 sources are made opaque (BC1 here is the colour-only format).
struct Source {
  const BenchImage* image;
  std::vector<std::uint8_t> rgba, opaque;
  std::size_t Pixels() const { return std::size_t(image->width) * image->height; }
  const std::vector<std::uint8_t>& For(Kind k) const { return k == Kind::kBC1 ? opaque : rgba; }
};

using Encoder = void (*)(const Source& in, Kind kind, std::vector<std::uint8_t>& out);

template <bcn::Quality Q>
void Ours(const Source& in, Kind kind, std::vector<std::uint8_t>& out) {
  bcn::Options options;
  options.quality = Q;
  options.threads = 1;
  const bcn::ImageView view{in.For(kind).data(), in.image->width, in.image->height, std::size_t(in.image->width) * 4};
  const std::string error = bcn::EncodeImage(view, Row(kind).format, options, out.data(), out.size());
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
}

// stb_dxt block by block, in its fast or high-quality mode (BC4/BC5: its only mode).
template <int Mode>
void Stb(const Source& in, Kind kind, std::vector<std::uint8_t>& out) {
  const std::uint32_t w = in.image->width, h = in.image->height;
  const std::vector<std::uint8_t>& src = in.For(kind);
  const std::uint32_t bytes = bcn::BlockBytes(Row(kind).format);
  std::uint8_t* dest = out.data();
  for (std::uint32_t by = 0; by < h / 4; ++by) {
    for (std::uint32_t bx = 0; bx < w / 4; ++bx, dest += bytes) {
      std::uint8_t block[64], channel[32];
      for (std::uint32_t r = 0; r < 4; ++r)
        std::memcpy(block + 16 * r, &src[(std::size_t(by * 4 + r) * w + bx * 4) * 4], 16);
      if (kind == Kind::kBC4 || kind == Kind::kBC5) {
        const int n = kind == Kind::kBC4 ? 1 : 2;
        for (int i = 0; i < 16; ++i)
          for (int c = 0; c < n; ++c) channel[n * i + c] = block[4 * i + c];
        if (kind == Kind::kBC4) {
          stb_compress_bc4_block(dest, channel);
        } else {
          stb_compress_bc5_block(dest, channel);
        }
      } else {
        stb_compress_dxt_block(dest, block, kind == Kind::kBC3 ? 1 : 0, Mode);
      }
    }
  }
}

// libsquish block by block: its CompressImage spreads blocks over OpenMP threads, and the peers
// are measured on one core.
template <int Fit>
void Squish(const Source& in, Kind kind, std::vector<std::uint8_t>& out) {
  const int format = kind == Kind::kBC1   ? squish::kDxt1
                     : kind == Kind::kBC3 ? squish::kDxt5
                     : kind == Kind::kBC4 ? squish::kBc4
                                          : squish::kBc5;
  const std::uint32_t w = in.image->width, h = in.image->height;
  const std::vector<std::uint8_t>& src = in.For(kind);
  const std::uint32_t bytes = bcn::BlockBytes(Row(kind).format);
  std::uint8_t* dest = out.data();
  for (std::uint32_t by = 0; by < h / 4; ++by) {
    for (std::uint32_t bx = 0; bx < w / 4; ++bx, dest += bytes) {
      std::uint8_t block[64];
      for (std::uint32_t r = 0; r < 4; ++r)
        std::memcpy(block + 16 * r, &src[(std::size_t(by * 4 + r) * w + bx * 4) * 4], 16);
      squish::Compress(block, dest, format | Fit);
    }
  }
}

struct Entry {
  const char* name;
  Encoder encode;
  std::uint32_t kinds;  // bit k: offered for Kind k
};
constexpr Entry kEncoders[] = {
    {"ours_fast", &Ours<bcn::Quality::kFast>, 0x1F},
    {"ours_normal", &Ours<bcn::Quality::kNormal>, 0x1F},
    {"ours_high", &Ours<bcn::Quality::kHigh>, 0x1F},
    {"stb_fast", &Stb<STB_DXT_NORMAL>, 0xF},
    {"stb_hq", &Stb<STB_DXT_HIGHQUAL>, 0x3},
    {"squish_range", &Squish<squish::kColourRangeFit>, 0x3},
    {"squish_cluster", &Squish<squish::kColourClusterFit>, 0xF},
    {"squish_iterative", &Squish<squish::kColourIterativeClusterFit>, 0x3},
};

// Pillow decodes a DDS file with the blocks; false when python3 with PIL is missing.
bool DecodeWithPillow(const Source& in, const KindRow& row, const std::vector<std::uint8_t>& blocks,
                      std::vector<std::uint8_t>& rgba) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string dds = (dir / "bcn_bench_decode.dds").string(), raw = (dir / "bcn_bench_decode.rgba").string();
  {
    const std::vector<std::uint8_t> file =
        BlockDds(row.pillowFourCC, row.dxgiFormat, in.image->width, in.image->height, blocks);
    std::ofstream f(dds, std::ios::binary);
    f.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  const std::string command =
      "/usr/bin/python3 -c \"import sys; from PIL import Image; "
      "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" " +
      dds + " " + raw;
  if (std::system(command.c_str()) != 0) return false;
  std::ifstream f(raw, std::ios::binary);
  rgba.assign(in.Pixels() * 4, 0);
  f.read(reinterpret_cast<char*>(rgba.data()), std::streamsize(rgba.size()));
  if (!f) return false;
  if (std::strcmp(row.pillowFourCC, "ATI1") == 0)  // Pillow reads BC4 as grey: the value is in every channel
    for (std::size_t i = 0; i < in.Pixels(); ++i) rgba[4 * i + 1] = rgba[4 * i + 2] = 0;
  return true;
}

// RGB PSNR with each texel's squared error weighted by its source alpha / 255.
double AlphaWeightedPsnr(const std::vector<std::uint8_t>& source, const std::vector<std::uint8_t>& decoded) {
  double squared = 0, weight = 0;
  for (std::size_t i = 0; i < source.size(); i += 4) {
    const double a = source[i + 3] / 255.0;
    for (int c = 0; c < 3; ++c)
      squared += a * (double(source[i + c]) - decoded[i + c]) * (double(source[i + c]) - decoded[i + c]);
    weight += 3 * a;
  }
  return squared == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * weight / squared);
}

// BC7's alpha promises: opaque images stay opaque, alpha of only 0 and 255 stays exact.
void CountAlphaPromises(const Source& in, const std::vector<std::uint8_t>& decoded, benchmark::State& state) {
  const std::vector<std::uint8_t>& source = in.rgba;
  bool binary = true;
  for (std::size_t i = 3; i < source.size(); i += 4) binary &= source[i] == 0 || source[i] == 255;
  double wrong = 0;
  for (std::size_t i = 3; i < source.size(); i += 4) wrong += decoded[i] != source[i];
  if (!in.image->hasAlpha) state.counters["AlphaNot255"] = wrong;
  if (in.image->hasAlpha && binary) state.counters["AlphaWrong"] = wrong;
  if (in.image->hasAlpha) state.counters["PSNR_AW"] = AlphaWeightedPsnr(source, decoded);
}

double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::uint32_t channels) {
  double squared = 0;
  std::uint64_t samples = 0;
  for (std::size_t i = 0; i < a.size(); i += 4)
    for (int c = 0; c < 4; ++c) {
      if (!(channels >> c & 1)) continue;
      const double d = double(a[i + c]) - double(b[i + c]);
      squared += d * d;
      ++samples;
    }
  if (samples == 0 || squared == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * double(samples) / squared);
}

void Run(benchmark::State& state, const Source* in, Kind kind, Encoder encode) {
  const KindRow& row = Row(kind);
  std::vector<std::uint8_t> out(bcn::EncodedBytes(row.format, in->image->width, in->image->height));
  for (auto _ : state) {
    encode(*in, kind, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MPix/s"] =
      benchmark::Counter(double(in->Pixels()) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  std::vector<std::uint8_t> decoded(in->Pixels() * 4);
  if (row.squishFlags != 0) {
    squish::DecompressImage(decoded.data(), int(in->image->width), int(in->image->height), out.data(), row.squishFlags);
  } else if (!DecodeWithPillow(*in, row, out, decoded)) {
    state.SkipWithError("python3 with PIL (Debian python3-pil) is needed to decode BC4, BC5 and BC7");
    return;
  }
  const std::vector<std::uint8_t>& source = in->For(kind);
  state.counters["PSNR"] = Psnr(source, decoded, row.psnrChannels);
  constexpr const char* kChannelCounter[4] = {"PSNR_R", "PSNR_G", "PSNR_B", "PSNR_A"};
  for (int c = 0; c < 4; ++c)
    if (row.channels >> c & 1) state.counters[kChannelCounter[c]] = Psnr(source, decoded, 1u << c);
  if (kind == Kind::kBC7) CountAlphaPromises(*in, decoded, state);
}

// Whole-image encoding with one and with two workers, in wall time.
void RunThreads(benchmark::State& state, const Source* in, bcn::Format format) {
  bcn::Options options;
  options.threads = unsigned(state.range(0));
  const bcn::ImageView view{in->opaque.data(), in->image->width, in->image->height, std::size_t(in->image->width) * 4};
  std::vector<std::uint8_t> out(bcn::EncodedBytes(format, in->image->width, in->image->height));
  for (auto _ : state) {
    bcn::EncodeImage(view, format, options, out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MPix/s"] =
      benchmark::Counter(double(in->Pixels()) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

std::vector<Source>& Sources() {
  static std::vector<Source> sources = [] {
    std::vector<Source> all;
    for (const BenchImage& im : BenchImages()) {
      if (im.width % 4 || im.height % 4) continue;
      Source s{&im, std::vector<std::uint8_t>(im.argb.size() * 4), {}};
      for (std::size_t i = 0; i < im.argb.size(); ++i) {
        const std::uint32_t v = im.argb[i];
        s.rgba[4 * i] = std::uint8_t(v >> 16), s.rgba[4 * i + 1] = std::uint8_t(v >> 8);
        s.rgba[4 * i + 2] = std::uint8_t(v), s.rgba[4 * i + 3] = std::uint8_t(v >> 24);
      }
      s.opaque = s.rgba;
      for (std::size_t i = 0; i < im.argb.size(); ++i) s.opaque[4 * i + 3] = 255;
      all.push_back(std::move(s));
    }
    return all;
  }();
  return sources;
}

}  // namespace

int main(int argc, char** argv) {
  if (Sources().size() != 10)
    std::fprintf(stderr, "bcn_bench: %zu bench images found, 10 expected\n", Sources().size());
  for (int k = 0; k < 5; ++k)
    for (const Source& s : Sources())
      for (const Entry& e : kEncoders) {
        if (!(e.kinds >> k & 1)) continue;
        const Kind kind = static_cast<Kind>(k);
        if (kind == Kind::kBC3 && !s.image->hasAlpha) continue;  // BC3 is measured for its alpha
        benchmark::RegisterBenchmark((std::string(Row(kind).name) + "/" + s.image->name + "/" + e.name).c_str(), Run,
                                     &s, kind, e.encode)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
      }
  const std::pair<const char*, bcn::Format> kThreadRows[] = {{"ours_normal", bcn::Format::kBC1},
                                                             {"bc7_normal", bcn::Format::kBC7}};
  for (const Source& s : Sources())
    for (const auto& [name, format] : kThreadRows)
      if (s.image->width == 2048 && s.image->height == 2048 && !s.image->hasAlpha)
        benchmark::RegisterBenchmark(("Threads/" + s.image->name + "/" + name).c_str(), RunThreads, &s, format)
            ->Arg(1)
            ->Arg(2)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.5);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
