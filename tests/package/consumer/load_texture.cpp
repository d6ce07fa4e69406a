// A program built against the installed library: loads an image into an A8R8G8B8 texture on the
// software device with the texture loader and checks every texel against the image's reference
// RGBA bytes (width x height x 4, rows top to bottom). Exit 0 when all match, 1 otherwise.
//
// usage: load_texture IMAGE REFERENCE.rgba
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "api/d3d8.h"
#include "base/com_ptr.h"
#include "platform/softdevice/soft_config.h"
#include "texload/texture_from_file.h"

namespace {

// Passes every message to the default handler; the window only has to exist to serve as the device
// window.
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Prints the message with the HRESULT in hex and returns 1, the program's failure exit code, so
// callers can return its result directly.
int Fail(const char* what, HRESULT hr = S_OK) {
  std::fprintf(stderr, "load_texture: %s (0x%08X)\n", what, static_cast<unsigned>(hr));
  return 1;
}

// The texel at (x, y) as 0xAARRGGBB from the reference's R, G, B, A bytes.
std::uint32_t ReferenceTexel(const std::vector<unsigned char>& rgba, std::size_t index) {
  // Bytes are R, G, B, A starting at index * 4 and are packed into A8R8G8B8 order, where index is
  // y * width + x.
  const unsigned char* p = &rgba[index * 4];
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: load_texture IMAGE REFERENCE.rgba");
  std::ifstream referenceFile(argv[2], std::ios::binary);
  // Reads the whole file. If it cannot be opened, the vector stays empty and the later size check
  // fails.
  const std::vector<unsigned char> reference{std::istreambuf_iterator<char>(referenceFile), {}};

  // Headless window, the profile that takes any size (so the image keeps its own).
  setenv("PLENVORA_VIDEO", "headless", 1);
  if (!softdevice::SelectProfile("modern")) return Fail("no 'modern' device profile");
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.lpszClassName = "consumer";
  if (RegisterClassA(&windowClass) == 0) return Fail("RegisterClassA failed");
  const HWND window =
      CreateWindowExA(0, "consumer", "consumer", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return Fail("CreateWindowExA failed");

  const base::ComPtr<IDirect3D8> d3d(Direct3DCreate8(D3D_SDK_VERSION));
  if (!d3d) return Fail("Direct3DCreate8 failed");
  D3DDISPLAYMODE mode{};
  if (HRESULT hr = d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode); FAILED(hr))
    return Fail("GetAdapterDisplayMode failed", hr);
  D3DPRESENT_PARAMETERS params{};
  // The device is windowed on the created window, with its back buffer in the adapter's current
  // display format.
  params.BackBufferFormat = mode.Format;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = window;
  params.Windowed = 1;
  base::ComPtr<IDirect3DDevice8> device;
  if (HRESULT hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &params, device.Out());
      FAILED(hr))
    return Fail("CreateDevice failed", hr);

  base::ComPtr<IDirect3DTexture8> texture;
  imageio::ImageInfo info;
  if (HRESULT hr =
          texload::LoadTextureFromFile(device.Get(), argv[1], 0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       pixel::FilterDefault, pixel::FilterDefault, 0, &info, nullptr, texture.Out());
      FAILED(hr))
    return Fail("LoadTextureFromFile failed", hr);
  // Width and height come back from the loader through info. Widening to size_t before multiplying
  // keeps the product from overflowing 32 bits.
  const std::size_t texels = std::size_t{info.width} * info.height;
  if (texels == 0 || reference.size() != texels * 4) return Fail("the reference does not match the image's size");

  D3DSURFACE_DESC desc{};
  base::ComPtr<IDirect3DSurface8> level;
  // Checks that level 0 has exactly the image's size and the requested format, so the loop below
  // can read A8R8G8B8 rows without scaling.
  if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width != info.width || desc.Height != info.height ||
      desc.Format != D3DFMT_A8R8G8B8)
    return Fail("the texture is not the image's size in A8R8G8B8");
  if (HRESULT hr = texture->GetSurfaceLevel(0, level.Out()); FAILED(hr)) return Fail("GetSurfaceLevel failed", hr);
  D3DLOCKED_RECT locked{};
  if (HRESULT hr = level->LockRect(&locked, nullptr, 0); FAILED(hr)) return Fail("LockRect failed", hr);
  std::size_t wrong = 0;
  for (std::uint32_t y = 0; y < info.height; ++y) {
    // Rows are Pitch bytes apart, which can exceed width x 4, so each row start is computed from
    // Pitch rather than from the width.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(locked.pBits) +
                                                             static_cast<std::ptrdiff_t>(y) * locked.Pitch);
    for (std::uint32_t x = 0; x < info.width; ++x)
      if (row[x] != ReferenceTexel(reference, std::size_t{y} * info.width + x)) ++wrong;
  }
  // Unlocks, then releases the level, texture and device before destroying the window the device
  // was created on.
  level->UnlockRect();
  level = {};
  texture = {};
  device = {};
  DestroyWindow(window);
  UnregisterClassA("consumer", nullptr);
  // Reports how many texels differ out of the total, then exits with the failure code.
  if (wrong != 0) {
    std::fprintf(stderr, "load_texture: %zu of %zu texels differ from the reference\n", wrong, texels);
    return 1;
  }
  std::printf("load_texture: %ux%u, every texel matches\n", info.width, info.height);
  return 0;
}
