// A device double for texture request resolution: reports chosen capabilities and display
// format, accepts a chosen list of formats, records the format queries and counts references.
#pragma once

#include <algorithm>
#include <vector>

#include "api/d3d8.h"

// Capabilities and accepted formats that FakeDevice and FakeDirect3D report. Both keep a reference
// to the profile, so it must outlive them.
struct FakeProfile {
  const char* name;
  DWORD textureCaps;
  DWORD maxTextureSize;
  DWORD maxAspectRatio;
  DWORD maxVolumeExtent;
  std::vector<D3DFORMAT> accepted;  // empty: every format
};

// One record per CheckDeviceFormat call, holding the arguments as they were passed, so a test can
// check which formats were asked about and with which adapter and usage.
struct FormatQuery {
  UINT adapter;
  D3DDEVTYPE type;
  D3DFORMAT adapterFormat;
  DWORD usage;
  D3DRESOURCETYPE resourceType;
  D3DFORMAT format;
};

// Implements only the IDirect3D8 calls that resolving a texture request uses; the others return
// E_NOTIMPL.
class FakeDirect3D final : public IDirect3D8 {
 public:
  explicit FakeDirect3D(const FakeProfile& profile) : profile_(profile) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Both calls only count. Nothing is deleted at zero, so the object can live inside FakeDevice,
  // and a count back at 1 shows AddRef and Release were balanced.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return E_NOTIMPL; }
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
    // Every query is recorded, rejected ones included, before the answer is chosen.
    queries.push_back({adapter, type, adapterFormat, usage, resourceType, format});
    const auto& list = profile_.accepted;
    // An empty list accepts every format. Otherwise only formats in the list succeed, and any
    // other returns D3DERR_NOTAVAILABLE.
    return list.empty() || std::ranges::find(list, format) != list.end() ? S_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return E_NOTIMPL; }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override {
    return E_NOTIMPL;
  }

  ULONG refs = 1;
  std::vector<FormatQuery> queries;

 private:
  // Held by reference, not copied.
  const FakeProfile& profile_;
};

// Only the calls the request code needs work: caps, display mode, and access to the embedded
// FakeDirect3D. Everything else returns E_NOTIMPL, including texture creation.
class FakeDevice final : public IDirect3DDevice8 {
 public:
  // A nonzero ordinal, so the recorded queries show whether the adapter from the caps reached
  // CheckDeviceFormat or 0 was used instead.
  static constexpr UINT kAdapter = 3;
  // The format GetDisplayMode reports, which the format queries receive as the adapter format.
  static constexpr D3DFORMAT kDisplayFormat = D3DFMT_R5G6B5;

  // d3d answers from the same profile as the device.
  explicit FakeDevice(const FakeProfile& profile) : d3d(profile), profile_(profile) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // The returned interface is AddRef'd. Once the caller releases it, d3d.refs is back to 1.
  HRESULT GetDirect3D(IDirect3D8** out) override {
    d3d.AddRef();
    *out = &d3d;
    return S_OK;
  }
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
    // Setting capsResult to a failure code makes this call return that code without touching caps.
    if (FAILED(capsResult)) return capsResult;
    *caps = D3DCAPS8{};
    caps->DeviceType = D3DDEVTYPE_REF;
    caps->AdapterOrdinal = kAdapter;
    caps->TextureCaps = profile_.textureCaps;
    // Width and height share one limit.
    caps->MaxTextureWidth = caps->MaxTextureHeight = profile_.maxTextureSize;
    caps->MaxTextureAspectRatio = profile_.maxAspectRatio;
    caps->MaxVolumeExtent = profile_.maxVolumeExtent;
    return S_OK;
  }
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override {
    *mode = D3DDISPLAYMODE{800, 600, 60, kDisplayFormat};
    return S_OK;
  }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return E_NOTIMPL; }
  HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8**) override { return E_NOTIMPL; }
  HRESULT UpdateTexture(IDirect3DTexture8*, IDirect3DTexture8*) override { return E_NOTIMPL; }
  HRESULT BeginScene() override { return E_NOTIMPL; }
  HRESULT EndScene() override { return E_NOTIMPL; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return E_NOTIMPL; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return E_NOTIMPL; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT BeginStateBlock() override { return E_NOTIMPL; }
  HRESULT EndStateBlock(DWORD*) override { return E_NOTIMPL; }
  HRESULT ApplyStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT CaptureStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT DeleteStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT GetTexture(DWORD, IDirect3DTexture8**) override { return E_NOTIMPL; }
  HRESULT SetTexture(DWORD, IDirect3DTexture8*) override { return E_NOTIMPL; }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return E_NOTIMPL; }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return E_NOTIMPL; }
  HRESULT SetVertexShader(DWORD) override { return E_NOTIMPL; }
  HRESULT GetVertexShader(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return E_NOTIMPL; }
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override { return E_NOTIMPL; }

  FakeDirect3D d3d;
  // Starts at 1 and only counts; nothing is deleted at zero.
  ULONG refs = 1;
  HRESULT capsResult = S_OK;  // a failure here makes GetDeviceCaps fail

 private:
  const FakeProfile& profile_;
};
