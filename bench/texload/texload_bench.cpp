// LoadTextureFromFile into a full mip chain in the default pool (the demo's call), for the
// demo's logo and a 2048 x 2048 JPEG, beside its four parts measured alone: decoding, the
// top-level conversion, the mip levels and the transfer to the default pool. Then the loader's
// chain work for a DXT1 texture from decoded memory on one and two threads, whole and by stage.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "base/worker_pool.h"
#include "bench/common/test_photo.h"
#include "imageio/loaded_image.h"
#include "texload/convert_surface.h"
#include "texload/fill_mip_levels.h"
#include "texload/texture_format_rules.h"
#include "texload/texture_from_file.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kDefault = 0xFFFFFFFFu;

// One software device on a small window for the whole run.
IDirect3DDevice8* Device() {
  static IDirect3DDevice8* device = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "PlenvoraBench";
    RegisterClassA(&wc);
    HWND window =
        CreateWindowExA(0, "PlenvoraBench", "", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DDISPLAYMODE mode{};
    d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferFormat = mode.Format;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = 1;
    IDirect3DDevice8* created = nullptr;
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                      &created);
    return created;
  }();
  return device;
}

// The 2048 x 2048 photograph as a JPEG of quality 90, made once in the temporary folder.
std::string LargeJpeg() {
  static const std::string path = [] {
    const std::string out = (fs::temp_directory_path() / "plenvora_bench_2048.jpg").string();
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(RetinaPhoto(), 90);
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    file.close();
    if (!file) return std::string();
    return out;
  }();
  return path;
}

std::string Logo() { return PLENVORA_SOURCE_DIR "/assets/logo.jpg"; }

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetPixelRate(benchmark::State& state, const imageio::ImageInfo& info) {
  state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(info.width) * info.height / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// The whole load, as the sprite wrapper asks for it.
void BM_LoadTextureFromFile(benchmark::State& state, std::string (*file)()) {
  const std::string path = file();
  imageio::ImageInfo info;
  for (auto _ : state) {
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(texload::LoadTextureFromFile(Device(), path.c_str(), kDefault, kDefault, kDefault, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_DEFAULT, pixel::FilterSelNone, pixel::FilterDefault, 0, &info,
                                            nullptr, &texture))) {
      state.SkipWithError("load failed");
      break;
    }
    texture->Release();
  }
  SetPixelRate(state, info);
}

void BM_Decode(benchmark::State& state, std::string (*file)()) {
  const std::vector<char> bytes = ReadAll(file());
  imageio::ImageInfo info;
  for (auto _ : state) {
    imageio::LoadedImage image;
    if (FAILED(image.ReadImage(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &info))) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(image.pixels);
  }
  SetPixelRate(state, info);
}

// The decoded image and a system-memory twin with its full chain, as the loader builds them.
struct Prepared {
  imageio::LoadedImage image;
  imageio::ImageInfo info;
  base::ComPtr<IDirect3DTexture8> twin;
  base::ComPtr<IDirect3DTexture8> target;
  std::vector<char> bytes;
  explicit Prepared(const std::string& path) : bytes(ReadAll(path)) {
    image.ReadImage(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &info);
    constexpr UINT kFullChain = 0;
    Device()->CreateTexture(info.width, info.height, kFullChain, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, twin.Out());
    Device()->CreateTexture(info.width, info.height, kFullChain, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, target.Out());
  }
  HRESULT ConvertTop() {
    base::ComPtr<IDirect3DSurface8> top;
    twin->GetSurfaceLevel(0, top.Out());
    const RECT rect{image.left, image.top, image.right, image.bottom};
    return texload::ConvertSurface(top.Get(), nullptr, nullptr, image.pixels, static_cast<std::uint32_t>(image.format),
                                   image.pitch, nullptr, &rect, pixel::FilterSelNone, 0);
  }
};

void BM_TopLevelConversion(benchmark::State& state, std::string (*file)()) {
  Prepared prepared(file());
  for (auto _ : state) {
    if (FAILED(prepared.ConvertTop())) {
      state.SkipWithError("conversion failed");
      break;
    }
  }
  SetPixelRate(state, prepared.info);
}

void BM_MipLevels(benchmark::State& state, std::string (*file)()) {
  Prepared prepared(file());
  prepared.ConvertTop();
  for (auto _ : state) {
    if (FAILED(texload::FillMipLevels(prepared.twin.Get(), nullptr, 0, pixel::FilterSelBox))) {
      state.SkipWithError("mip filling failed");
      break;
    }
  }
  SetPixelRate(state, prepared.info);
}

void BM_UpdateTexture(benchmark::State& state, std::string (*file)()) {
  Prepared prepared(file());
  for (auto _ : state) {
    if (FAILED(Device()->UpdateTexture(prepared.twin.Get(), prepared.target.Get()))) {
      state.SkipWithError("update failed");
      break;
    }
  }
  SetPixelRate(state, prepared.info);
}

// The photograph decoded as the JPEG reader leaves it (X8R8G8B8) and a system-memory DXT1 texture
// with its full chain, filled the way the loader fills it: the top level converted from the
// pixels with the image's default filter, the levels below each from the one above.
struct Dxt1Chain {
  static constexpr D3DFORMAT kImageFormat = D3DFMT_X8R8G8B8;
  std::uint32_t side = RetinaPhoto().width;
  std::vector<std::uint8_t> pixels;
  base::ComPtr<IDirect3DTexture8> texture;
  Dxt1Chain() : pixels(std::size_t(RetinaPhoto().width) * RetinaPhoto().height * 4, 0xFF) {
    const RgbPhoto& photo = RetinaPhoto();
    for (std::size_t i = 0; i < std::size_t(photo.width) * photo.height; ++i) {
      for (std::size_t c = 0; c < 3; ++c) pixels[i * 4 + c] = photo.rgb[i * 3 + 2 - c];  // RGB into B, G, R
    }
    constexpr UINT kFullChain = 0;
    Device()->CreateTexture(side, side, kFullChain, 0, D3DFMT_DXT1, D3DPOOL_SYSTEMMEM, texture.Out());
    // The mip levels are measured on the photograph's blocks, whichever benchmark runs first.
    if (texture && FAILED(TopLevel())) texture.Reset();
  }
  HRESULT TopLevel() {
    base::ComPtr<IDirect3DSurface8> top;
    texture->GetSurfaceLevel(0, top.Out());
    const RECT rect{0, 0, LONG(side), LONG(side)};
    return texload::ConvertSurface(top.Get(), nullptr, nullptr, pixels.data(), kImageFormat, side * 4, nullptr, &rect,
                                   texload::DefaultImageFilter(kImageFormat), 0);
  }
  HRESULT MipLevels() {
    return texload::FillMipLevels(texture.Get(), nullptr, 0, texload::DefaultMipFilter(kImageFormat));
  }
};

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// state.range(0): the worker limit. Wall time, the measure of what more threads give.
void RunDxt1Chain(benchmark::State& state, bool topLevel, bool mipLevels) {
  static Dxt1Chain* chain = new Dxt1Chain;  // built once for every thread count
  if (!chain->texture) return state.SkipWithError("no DXT1 texture");
  base::SetWorkerLimit(unsigned(state.range(0)));
  const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
  for (auto _ : state) {
    if ((topLevel && FAILED(chain->TopLevel())) || (mipLevels && FAILED(chain->MipLevels()))) {
      state.SkipWithError("the chain failed");
      break;
    }
  }
  // Cores the process kept busy: below the thread count when the work has serial stretches or the
  // machine's other programs took the cores.
  state.counters["cores_used"] = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / (Seconds(CLOCK_MONOTONIC) - wall0);
  base::SetWorkerLimit(0);
  state.counters["MPix/s"] =
      benchmark::Counter(double(chain->side) * chain->side / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
void BM_Dxt1FullChain(benchmark::State& state) { RunDxt1Chain(state, true, true); }
void BM_Dxt1TopLevel(benchmark::State& state) { RunDxt1Chain(state, true, false); }
void BM_Dxt1MipLevels(benchmark::State& state) { RunDxt1Chain(state, false, true); }

}  // namespace

BENCHMARK_CAPTURE(BM_LoadTextureFromFile, logo_256, Logo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, logo_256, Logo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopLevelConversion, logo_256, Logo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MipLevels, logo_256, Logo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UpdateTexture, logo_256, Logo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadTextureFromFile, jpeg_2048, LargeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, jpeg_2048, LargeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopLevelConversion, jpeg_2048, LargeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MipLevels, jpeg_2048, LargeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UpdateTexture, jpeg_2048, LargeJpeg)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Dxt1FullChain)
    ->Name("Dxt1FullChain/2048")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt1TopLevel)
    ->Name("Dxt1TopLevel/2048")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt1MipLevels)
    ->Name("Dxt1MipLevels/2048")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
