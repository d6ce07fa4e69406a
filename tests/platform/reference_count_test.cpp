// Reference counting of the device's objects: who keeps whom alive, and nothing left over.
#include <gtest/gtest.h>

#include "tests/support/soft_device.h"

namespace {


// Reference-counting tests on the software device's COM objects, with softdevice::LiveObjects()
// counting objects still alive. They check that a mip-level surface keeps its texture alive after
// the caller releases the texture. They also check that GetDirect3D, GetDevice and QueryInterface
// each add a reference the caller must release. Finally, a texture and a back buffer stay usable
// after the device and the Direct3D object are released, until their own last releases bring the
// live count to 0.
TEST_F(DeviceTest, LevelSurfaceKeepsItsTextureAlive) {
  IDirect3DTexture8* texture = nullptr;
  // Zero levels asks for the full chain: 32, 16, 8, 4, 2 and 1 make six levels.
  ASSERT_EQ(device_->CreateTexture(32, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
  const long withTexture = softdevice::LiveObjects();
  IDirect3DSurface8* surface = nullptr;
  // Level 2 of a 32-wide texture is 32 >> 2 = 8 wide, as checked below.
  ASSERT_EQ(texture->GetSurfaceLevel(2, &surface), S_OK);
  EXPECT_EQ(texture->Release(), 1u);  // the surface's hold remains
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(surface->GetDesc(&desc), S_OK);
  EXPECT_EQ(desc.Width, 8u);
  // The texture lives on through the surface, so nothing has been destroyed yet.
  EXPECT_EQ(softdevice::LiveObjects(), withTexture);
  EXPECT_EQ(surface->Release(), 0u);
  EXPECT_EQ(softdevice::LiveObjects(), withTexture - 7);  // the texture and its six levels
}

TEST_F(DeviceTest, GettersHandOutReferences) {
  IDirect3D8* d3d = nullptr;
  ASSERT_EQ(device_->GetDirect3D(&d3d), S_OK);
  EXPECT_EQ(d3d, d3d_);
  EXPECT_EQ(d3d->Release(), 2u);  // the caller's and the device's
  IDirect3DTexture8* texture = nullptr;
  device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
  IDirect3DDevice8* owner = nullptr;
  ASSERT_EQ(texture->GetDevice(&owner), S_OK);
  EXPECT_EQ(owner, device_);
  // The one remaining reference is the fixture's own.
  EXPECT_EQ(owner->Release(), 1u);
  texture->Release();
  void* unknown = nullptr;
  ASSERT_EQ(device_->QueryInterface(IID_IUnknown, &unknown), S_OK);
  // Drops the reference QueryInterface added.
  static_cast<IUnknown*>(unknown)->Release();
  const IID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // An IID matching no interface gives E_NOINTERFACE and sets the output pointer to null.
  EXPECT_EQ(device_->QueryInterface(other, &unknown), E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);
}

TEST_F(PlatformTest, ResourcesOutliveTheReleasedDeviceAndGiveEverythingBack) {
  HWND window = MakeWindow();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device), S_OK);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
  IDirect3DSurface8* backBuffer = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
  device->SetTexture(0, texture);
  DWORD block = 0;
  device->BeginStateBlock();
  device->SetTexture(0, nullptr);
  device->EndStateBlock(&block);
  device->CaptureStateBlock(block);

  // The program lets go of the device first, as the demo does with its sprite's texture.
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  IDirect3DDevice8* gone = nullptr;
  // With the device gone, the texture refuses GetDevice but still answers GetLevelDesc.
  EXPECT_EQ(texture->GetDevice(&gone), D3DERR_INVALIDCALL);
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
  EXPECT_EQ(backBuffer->GetDesc(&desc), S_OK);
  EXPECT_EQ(desc.Width, 792u);
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(backBuffer->Release(), 0u);
  // Once the last two resources go, no object remains, the state block included.
  EXPECT_EQ(softdevice::LiveObjects(), 0);
}

}  // namespace
