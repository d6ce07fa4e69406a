// The whole loading pipeline: the input's first kRequestBytes bytes are the loader's request
// (size, levels, format, filters, colour key, pool, palette place, device profile and an
// injected device failure), the rest is the image file. LoadTextureFromMemory runs on a
// software device of that profile; a texture it hands back is then read level by level, every
// byte of every row, so a level the loader left short or a lock that points outside its surface
// shows up under AddressSanitizer. A failed load must hand back no texture and leave no device
// object alive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "api/d3d8.h"
#include "imageio/image_limits.h"
#include "pixel/filter_mode.h"
#include "pixel/format_table.h"
#include "platform/softdevice/soft_config.h"
#include "platform/softdevice/soft_surface.h"
#include "texload/texture_from_file.h"

namespace {

constexpr std::size_t kRequestBytes = 16;

// The request's fields at their byte offsets.
enum RequestByte : std::size_t {
  kWidth,
  kHeight,
  kLevels,
  kFormat,
  kFilter,
  kMipFilter,
  kKey,  // four bytes, A8R8G8B8 little-endian; 0: no colour key
  kPool = kKey + 4,
  kProfile,
  kFaultPlace,
  kFaultSkip,
  kFaultCode,
  kPalettePlace,
};
static_assert(kPalettePlace + 1 == kRequestBytes);

constexpr UINT kDefault = 0xFFFFFFFFu;

// 0 asks for the default; sizes stay small so that each input converts quickly.
UINT Size(std::uint8_t b) { return b == 0 ? kDefault : b % 97u + 1; }

D3DFORMAT Format(std::uint8_t b) {
  if (b == 0) return D3DFMT_UNKNOWN;
  const std::ptrdiff_t count = pixel::ListedFormatsEnd() - pixel::ListedFormatsBegin();
  return static_cast<D3DFORMAT>(pixel::ListedFormatsBegin()[(b - 1) % count].code);
}

// Selector 0 to 5 (0: the default), then dither and the clamps from the high bits.
pixel::FilterMode Filter(std::uint8_t b) {
  const std::uint32_t selector = b % 6u;
  if (selector == 0) return pixel::FilterDefault;
  pixel::FilterMode mode = selector;
  if (b & 0x10) mode |= pixel::FilterDither;
  if (b & 0x20) mode |= pixel::FilterClampU;
  if (b & 0x40) mode |= pixel::FilterClampV;
  if (b & 0x80) mode |= pixel::FilterClampW;
  return mode;
}

// The device calls the loader makes after the device exists.
constexpr softdevice::Fault kFaultPlaces[] = {softdevice::Fault::GetDeviceCaps, softdevice::Fault::CreateTexture,
                                              softdevice::Fault::LockRect, softdevice::Fault::UpdateTexture};
constexpr HRESULT kFaultCodes[] = {E_FAIL, E_OUTOFMEMORY, D3DERR_OUTOFVIDEOMEMORY, D3DERR_INVALIDCALL};

void InjectRequestedFault(const std::uint8_t* request) {
  const std::size_t place = request[kFaultPlace];
  if (place >= std::size(kFaultPlaces)) return;  // most inputs run without a failure
  softdevice::FaultRule rule;
  rule.code = kFaultCodes[request[kFaultCode] % std::size(kFaultCodes)];
  rule.skip = request[kFaultSkip] % 8u;
  softdevice::InjectFault(kFaultPlaces[place], rule);
}

HWND g_window = nullptr;

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

struct Device {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  ~Device() {
    if (device != nullptr) device->Release();
    if (d3d != nullptr) d3d->Release();
  }
};

bool CreateDevice(Device& out) {
  out.d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (out.d3d == nullptr) return false;
  D3DDISPLAYMODE mode{};
  if (FAILED(out.d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferFormat = mode.Format;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = g_window;
  params.Windowed = 1;
  return SUCCEEDED(out.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_window,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &out.device));
}

std::uint32_t Touch(const std::uint8_t* bytes, std::uint64_t count) {
  std::uint32_t sum = 0;
  for (std::uint64_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

// Every stored byte of every level, read where the software device keeps it (a default-pool
// level cannot be locked); the surface's rows must hold the level's described size.
void ReadBack(IDirect3DTexture8* texture) {
  volatile std::uint32_t sink = 0;
  for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
    D3DSURFACE_DESC desc{};
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(texture->GetLevelDesc(level, &desc)) || FAILED(texture->GetSurfaceLevel(level, &surface))) std::abort();
    const auto* soft = dynamic_cast<const softdevice::SoftSurface*>(surface);
    if (soft == nullptr) std::abort();
    const softdevice::SurfaceLayout& layout = soft->Layout();
    const std::uint64_t rowBytes = pixel::StorageRowBytes(desc.Format, desc.Width);
    const std::uint32_t rows = pixel::StorageRows(desc.Format, desc.Height);
    if (layout.pitch < 0 || static_cast<std::uint64_t>(layout.pitch) < rowBytes || layout.rows < rows) std::abort();
    for (std::uint32_t row = 0; row < rows; ++row)
      sink = sink + Touch(soft->Bits() + std::uint64_t{row} * static_cast<std::uint64_t>(layout.pitch), rowBytes);
    surface->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PLENVORA_VIDEO", "headless", 1);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.lpszClassName = "load-texture-fuzzer";
  RegisterClassA(&windowClass);
  g_window = CreateWindowExA(0, "load-texture-fuzzer", "", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                             nullptr);
  // Images of a megapixel at most keep every input quick without closing any path.
  imageio::ImageLimits limits = imageio::kDefaultImageLimits;
  limits.maxPixels = std::uint64_t{1} << 20;
  limits.maxMemory = std::uint64_t{16} << 20;
  imageio::SetImageLimits(limits);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size <= kRequestBytes || size - kRequestBytes > 0xFFFFFFFFu) return 0;
  const std::uint8_t* request = data;
  const std::vector<std::uint8_t> file(data + kRequestBytes, data + size);  // reads past it are caught

  const std::size_t profiles = softdevice::Profiles().size();
  softdevice::SelectProfile(softdevice::Profiles()[request[kProfile] % profiles].name);
  {
    Device device;
    if (!CreateDevice(device)) std::abort();
    InjectRequestedFault(request);
    const D3DCOLOR key = request[kKey] | request[kKey + 1] << 8 | request[kKey + 2] << 16 |
                         static_cast<std::uint32_t>(request[kKey + 3]) << 24;
    PALETTEENTRY palette[256];
    IDirect3DTexture8* texture = nullptr;
    const HRESULT hr = texload::LoadTextureFromMemory(
        device.device, file.data(), static_cast<UINT>(file.size()), Size(request[kWidth]), Size(request[kHeight]),
        request[kLevels] % 12u, 0, Format(request[kFormat]), static_cast<D3DPOOL>(request[kPool] % 3u),
        Filter(request[kFilter]), Filter(request[kMipFilter]), key, nullptr,
        request[kPalettePlace] & 1 ? palette : nullptr, &texture);
    if (SUCCEEDED(hr)) {
      if (texture == nullptr) std::abort();
      ReadBack(texture);
      texture->Release();
    } else if (texture != nullptr) {
      std::abort();  // a failed load hands back nothing
    }
  }
  softdevice::Reset();
  if (softdevice::LiveObjects() != 0) std::abort();  // every device object was released
  return 0;
}
