// Scripted doubles of the device interfaces, for tests that need to set what a device answers:
// a device for texture request resolution (chosen capabilities and display format, a chosen list
// of accepted formats, the format queries recorded, references counted), and a surface over memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "api/d3d8.h"
#include "pixel/format_table.h"

// What a scripted device reports: the capability fields go into GetDeviceCaps and the accepted
// list decides CheckDeviceFormat. Both fakes keep a reference to it, so it must outlive them.
struct FakeProfile {
  const char* name;
  DWORD textureCaps;
  DWORD maxTextureSize;
  DWORD maxAspectRatio;
  DWORD maxVolumeExtent;
  std::vector<D3DFORMAT> accepted;  // empty: every format
};

// One recorded CheckDeviceFormat call, its arguments in the order they were passed.
struct FormatQuery {
  UINT adapter;
  D3DDEVTYPE type;
  D3DFORMAT adapterFormat;
  DWORD usage;
  D3DRESOURCETYPE resourceType;
  D3DFORMAT format;
};

// Answers format queries from the profile and counts references without ever deleting itself; refs
// starts at 1 for the test's own reference, so a balanced caller leaves it at 1.
class FakeDirect3D final : public IDirect3D8 {
 public:
  explicit FakeDirect3D(const FakeProfile& profile) : profile_(profile) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return E_NOTIMPL; }
  // Every query is recorded before it is answered, refused ones included; an empty accepted list
  // passes every format, otherwise unlisted formats get D3DERR_NOTAVAILABLE.
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
    queries.push_back({adapter, type, adapterFormat, usage, resourceType, format});
    const auto& list = profile_.accepted;
    return list.empty() || std::ranges::find(list, format) != list.end() ? S_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return E_NOTIMPL; }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override {
    return E_NOTIMPL;
  }

  ULONG refs = 1;
  std::vector<FormatQuery> queries;

 private:
  const FakeProfile& profile_;
};

// A device whose caps come from the profile and whose Direct3D object is the embedded d3d; methods
// outside texture request resolution return E_NOTIMPL.
class FakeDevice final : public IDirect3DDevice8 {
 public:
  // GetDeviceCaps reports this ordinal and GetDisplayMode this format, so a test can compare them
  // with the adapter and adapter format recorded in d3d.queries.
  static constexpr UINT kAdapter = 3;
  static constexpr D3DFORMAT kDisplayFormat = D3DFMT_R5G6B5;

  explicit FakeDevice(const FakeProfile& profile) : d3d(profile), profile_(profile) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // Adds a reference before handing out the embedded object, so the caller's Release shows in
  // d3d.refs; the pointer lives only as long as this device.
  HRESULT GetDirect3D(IDirect3D8** out) override {
    d3d.AddRef();
    *out = &d3d;
    return S_OK;
  }
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
    // The failure returns before anything is written, leaving *caps as the caller had it; on
    // success every field not set below is zero.
    if (FAILED(capsResult)) return capsResult;
    *caps = D3DCAPS8{};
    caps->DeviceType = D3DDEVTYPE_REF;
    caps->AdapterOrdinal = kAdapter;
    caps->TextureCaps = profile_.textureCaps;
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
  ULONG refs = 1;
  HRESULT capsResult = S_OK;  // a failure here makes GetDeviceCaps fail

 private:
  const FakeProfile& profile_;
};

// A surface over memory the test owns: it describes itself, locks a rectangle (its first pixel,
// rows `pitch` bytes apart) or the whole surface, records its locks, and can be told to fail the
// lock or to refuse rectangles (as block-compressed surfaces are locked whole).
class MemorySurface final : public IDirect3DSurface8 {
 public:
  // bits is the test's memory, only pointed to here; pitch is the byte distance between rows.
  MemorySurface(D3DFORMAT format, UINT width, UINT height, UINT pitch, std::uint8_t* bits)
      : format_(format), width_(width), height_(height), pitch_(pitch), bits_(bits) {}

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }   // the test owns the object
  ULONG Release() override { return 1; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return E_NOTIMPL; }
  // Only format, width and height are filled; every other field is zero.
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
    *desc = D3DSURFACE_DESC{};
    desc->Format = format_;
    desc->Width = width_;
    desc->Height = height_;
    return S_OK;
  }
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
    // Counted before any failure, so lockCount includes refused attempts while unlockCount counts
    // only UnlockRect calls.
    ++lockCount;
    if (FAILED(lockResult)) return lockResult;
    // Only rectangle locks are refused, so a caller that then locks the whole surface succeeds.
    if (rect && refusesRectangles) return D3DERR_INVALIDCALL;
    lockedWhole = rect == nullptr;
    // lockedRect changes only on rectangle locks; after a whole lock it still holds the previous
    // rectangle, and lockedWhole tells which kind came last.
    if (rect) lockedRect = *rect;
    // The first pixel lies past the storage rows above the rectangle's top, pitch bytes each, plus
    // the storage bytes of the pixels left of it, both measured by the format and summed in 64
    // bits; right and bottom are not used.
    const std::uint64_t offset = rect ? pixel::StorageRows(format_, UINT(rect->top)) * std::uint64_t{pitch_} +
                                            pixel::StorageRowBytes(format_, UINT(rect->left))
                                      : 0;
    locked->Pitch = INT(pitch_);
    locked->pBits = bits_ + offset;
    isLocked = true;
    return S_OK;
  }
  // Succeeds whether or not the surface is locked.
  HRESULT UnlockRect() override {
    ++unlockCount;
    isLocked = false;
    return S_OK;
  }

  // A failure here is returned by every LockRect, which then locks nothing.
  HRESULT lockResult = S_OK;
  bool refusesRectangles = false;
  int lockCount = 0, unlockCount = 0;
  bool isLocked = false, lockedWhole = false;
  RECT lockedRect{};

 private:
  D3DFORMAT format_;
  UINT width_, height_, pitch_;
  std::uint8_t* bits_;
};
