// Declarations of the Direct3D 8 types, constants and interfaces the system uses.
// Written for this project from what the system needs; the software device in
// platform/softdevice implements them. Numeric values are the platform's own.
#pragma once

#include "api/win32.h"

using D3DCOLOR = DWORD;  // 0xAARRGGBB

// CD3DBaseApp::InitD3D passes this value to Direct3DCreate8 as its sdkVersion.
inline constexpr UINT D3D_SDK_VERSION = 120;
// Adapter ordinal 0. CD3DBaseApp passes it to every adapter-taking call it makes:
// GetAdapterDisplayMode, CheckDeviceType and CreateDevice.
inline constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---- result codes ------------------------------------------------------------------------
inline constexpr HRESULT D3DERR_INVALIDCALL = MakeResult(0x8876086Cu);
// Like the code above, each is built with MakeResult from a bit pattern whose top bit is set, so
// it reads as a negative HRESULT and FAILED returns true for it.
inline constexpr HRESULT D3DERR_NOTAVAILABLE = MakeResult(0x8876086Au);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeResult(0x8876017Cu);
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeResult(0x88760818u);
inline constexpr HRESULT D3DERR_DEVICELOST = MakeResult(0x88760868u);

// ---- enumerations ------------------------------------------------------------------------
inline constexpr DWORD MakeFourCC(char a, char b, char c, char d) {
  // Packs the characters low byte first: a fills bits 0-7, b bits 8-15, c bits 16-23 and d bits
  // 24-31, so on a little-endian machine the value's bytes in memory spell the code in order. Each
  // char goes through BYTE first so that a char above 0x7F is not sign-extended over the higher
  // bytes.
  return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
         (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}

// The values are not one contiguous range: the numbered formats run from 20 to 65 with gaps, and
// the FourCC formats are far larger packed character codes.
enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28,
  D3DFMT_A8R3G3B2 = 29,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_A8P8 = 40,
  D3DFMT_P8 = 41,
  D3DFMT_L8 = 50,
  D3DFMT_A8L8 = 51,
  D3DFMT_A4L4 = 52,
  D3DFMT_V8U8 = 60,
  D3DFMT_L6V5U5 = 61,
  D3DFMT_X8L8V8U8 = 62,
  D3DFMT_Q8W8V8U8 = 63,
  D3DFMT_V16U16 = 64,
  D3DFMT_W11V11U10 = 65,
  // FourCC formats: each value holds its four characters as MakeFourCC packs them.
  D3DFMT_UYVY = MakeFourCC('U', 'Y', 'V', 'Y'),
  D3DFMT_YUY2 = MakeFourCC('Y', 'U', 'Y', '2'),
  D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
  D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
  D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
  D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
  D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

// CD3DBaseApp passes only D3DDEVTYPE_HAL, both to CheckDeviceType and to CreateDevice.
enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

// Reported in D3DSURFACE_DESC::Type. IDirect3D8::CheckDeviceFormat also takes it to say what kind
// of resource a format is being checked for.
enum D3DRESOURCETYPE : DWORD {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

// Taken by CreateTexture and reported back in D3DSURFACE_DESC::Pool.
enum D3DPOOL : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

// Only the no-multisampling value is declared; CD3DBaseApp::InitD3D puts it in
// D3DPRESENT_PARAMETERS.
enum D3DMULTISAMPLE_TYPE : DWORD { D3DMULTISAMPLE_NONE = 0 };

// InitD3D uses D3DSWAPEFFECT_DISCARD. Value 0 is not a declared effect, so a zero-filled
// D3DPRESENT_PARAMETERS holds no valid swap effect until one is set.
enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };

// DrawPrimitiveUP counts primitives, not vertices. For 2 primitives, a triangle list needs 6
// vertices, a strip or fan 4, a line list 4 and a line strip 3.
enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// The single back-buffer type that GetBackBuffer takes here.
enum D3DBACKBUFFER_TYPE : DWORD { D3DBACKBUFFER_TYPE_MONO = 0 };

// Render states the system sets (numbers are the platform's).
enum D3DRENDERSTATETYPE : DWORD {
  // D3DRS_FILLMODE takes the D3DFILL_ values, D3DRS_CULLMODE the D3DCULL_ ones, the two blend
  // states D3DBLEND_ values and D3DRS_ALPHAFUNC D3DCMP_ values. Those constants are plain DWORDs
  // below rather than enumerators.
  D3DRS_FILLMODE = 8,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_WRAP0 = 128,
  D3DRS_CLIPPING = 136,
  D3DRS_VERTEXBLEND = 151,
  D3DRS_PATCHSEGMENTS = 164,
  D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
};
// The largest named state, 167, is below this count, so every listed state indexes a 256-entry
// table without going out of range.
inline constexpr DWORD D3D_RENDERSTATE_COUNT = 256;  // state slots the device keeps

// Set per stage: COLOROP and ALPHAOP take D3DTOP_ values, the ARG states D3DTA_ values, the three
// filter states D3DTEXF_ values and ADDRESSU/ADDRESSV D3DTADDRESS_ values.
enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24,
};
// The largest named stage state, 24, is below this count of 32.
inline constexpr DWORD D3D_TEXTURESTAGESTATE_COUNT = 32;
// Together with the count above, a table of every stage state for every stage needs 8 x 32 = 256
// entries.
inline constexpr DWORD D3D_TEXTURE_STAGE_COUNT = 8;

// Values for D3DRS_FILLMODE. They start at 1, so 0 is not a fill mode.
inline constexpr DWORD D3DFILL_POINT = 1;
inline constexpr DWORD D3DFILL_WIREFRAME = 2;
inline constexpr DWORD D3DFILL_SOLID = 3;
// Values for D3DRS_CULLMODE, which also start at 1.
inline constexpr DWORD D3DCULL_NONE = 1;
inline constexpr DWORD D3DCULL_CW = 2;
inline constexpr DWORD D3DCULL_CCW = 3;
// The D3DRS_VERTEXBLEND value that turns vertex blending off.
inline constexpr DWORD D3DVBF_DISABLE = 0;
// Ops for the COLOROP and ALPHAOP stage states. DISABLE is 1, so a zero in an op slot is not a
// declared op.
inline constexpr DWORD D3DTOP_DISABLE = 1;
inline constexpr DWORD D3DTOP_SELECTARG1 = 2;
inline constexpr DWORD D3DTOP_SELECTARG2 = 3;
inline constexpr DWORD D3DTOP_MODULATE = 4;
// Argument sources for the ARG stage states: the vertex colour, the previous stage's result, or
// the stage's texture.
inline constexpr DWORD D3DTA_DIFFUSE = 0;
inline constexpr DWORD D3DTA_CURRENT = 1;
inline constexpr DWORD D3DTA_TEXTURE = 2;
// Filters for the MAG, MIN and MIP filter states. NONE (0) is the value for D3DTSS_MIPFILTER that
// turns mipmapping off.
inline constexpr DWORD D3DTEXF_NONE = 0;
inline constexpr DWORD D3DTEXF_POINT = 1;
inline constexpr DWORD D3DTEXF_LINEAR = 2;
// Address modes for D3DTSS_ADDRESSU and D3DTSS_ADDRESSV.
inline constexpr DWORD D3DTADDRESS_WRAP = 1;
inline constexpr DWORD D3DTADDRESS_MIRROR = 2;
inline constexpr DWORD D3DTADDRESS_CLAMP = 3;
// Factors for D3DRS_SRCBLEND and D3DRS_DESTBLEND. SRCALPHA as source with INVSRCALPHA as
// destination gives ordinary alpha blending.
inline constexpr DWORD D3DBLEND_ZERO = 1;
inline constexpr DWORD D3DBLEND_ONE = 2;
inline constexpr DWORD D3DBLEND_SRCALPHA = 5;
inline constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
// Comparison functions for D3DRS_ALPHAFUNC. While D3DRS_ALPHATESTENABLE is on, the pixel alpha is
// compared against D3DRS_ALPHAREF.
inline constexpr DWORD D3DCMP_NEVER = 1;
inline constexpr DWORD D3DCMP_LESS = 2;
inline constexpr DWORD D3DCMP_EQUAL = 3;
inline constexpr DWORD D3DCMP_LESSEQUAL = 4;
inline constexpr DWORD D3DCMP_GREATER = 5;
inline constexpr DWORD D3DCMP_NOTEQUAL = 6;
inline constexpr DWORD D3DCMP_GREATEREQUAL = 7;
inline constexpr DWORD D3DCMP_ALWAYS = 8;

// Vertex format bits combine with OR. For example, XYZRHW | DIFFUSE | TEX1 is 0x144: a
// pre-transformed position with one colour and one texture coordinate set.
inline constexpr DWORD D3DFVF_XYZRHW = 0x004;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;

// Each flag is one bit, so TARGET | ZBUFFER is 0x3.
inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Behaviour flags for CreateDevice; InitD3D passes SOFTWARE_VERTEXPROCESSING.
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;

// Usage bits for CreateTexture and CheckDeviceFormat; 0 asks for an ordinary texture.
inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;

// LockRect flag. Without it the lock is for both reading and writing.
inline constexpr DWORD D3DLOCK_READONLY = 0x10;

// Capability bits.
inline constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
// Each capability constant is one distinct bit, tested with & against its D3DCAPS8 field. The
// D3DPTEXTURECAPS_ bits go with TextureCaps, and the D3DPBLENDCAPS_ bits with SrcBlendCaps and
// DestBlendCaps.
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x2;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x4;
inline constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x20;
// Meaningful only together with POW2: a device reporting both allows non-power-of-two sizes within
// limits.
inline constexpr DWORD D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x100;
inline constexpr DWORD D3DPTEXTURECAPS_CUBEMAP = 0x800;
inline constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP = 0x2000;
inline constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x4000;
inline constexpr DWORD D3DPTEXTURECAPS_MIPVOLUMEMAP = 0x8000;
inline constexpr DWORD D3DPTEXTURECAPS_MIPCUBEMAP = 0x10000;
inline constexpr DWORD D3DPTEXTURECAPS_CUBEMAP_POW2 = 0x20000;
inline constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP_POW2 = 0x40000;
inline constexpr DWORD D3DPBLENDCAPS_ZERO = 0x1;
inline constexpr DWORD D3DPBLENDCAPS_ONE = 0x2;
inline constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x10;
inline constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x20;

// ---- records -----------------------------------------------------------------------------
struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  // InitD3D copies this from the adapter's current mode into the windowed back-buffer format.
  D3DFORMAT Format;
};

// Filled by the caller of CreateDevice. InitD3D zero-fills it first, so the fields it leaves
// alone, such as EnableAutoDepthStencil and Flags, stay 0.
struct D3DPRESENT_PARAMETERS {
  // InitD3D leaves both sizes at 0 in windowed mode and sets them to the frame's width and height
  // for full screen.
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  // InitD3D asks for 2.
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  // BOOL: 1 for windowed and 0 for full screen, as InitD3D sets it.
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT FullScreen_PresentationInterval;
};

// The capability fields the system reads, plus the few the software device reports besides.
struct D3DCAPS8 {
  // Written by IDirect3D8::GetDeviceCaps and by IDirect3DDevice8::GetDeviceCaps.
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD Caps;
  DWORD PrimitiveMiscCaps;
  // SrcBlendCaps and DestBlendCaps hold D3DPBLENDCAPS_ bits.
  DWORD SrcBlendCaps;
  DWORD DestBlendCaps;
  DWORD AlphaCmpCaps;
  // Holds D3DPTEXTURECAPS_ bits.
  DWORD TextureCaps;
  DWORD TextureFilterCaps;
  DWORD TextureAddressCaps;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
  DWORD MaxVolumeExtent;
  DWORD MaxTextureAspectRatio;
  DWORD MaxSimultaneousTextures;
  DWORD MaxPrimitiveCount;
};

// Written by GetLevelDesc and GetDesc. Type and Pool reuse the enumerations above.
struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  UINT Width;
  UINT Height;
};

struct D3DLOCKED_RECT {
  INT Pitch;  // bytes per row (per row of 4x4 blocks for DXT formats)
  // Row y of the locked area starts y * Pitch bytes past pBits. For example, row 3 with a Pitch of
  // 512 starts at byte 1536.
  void* pBits;
};

// Clear takes these as an array of count rectangles. The corners are named x1, y1, x2, y2 rather
// than RECT's left, top, right, bottom.
struct D3DRECT {
  LONG x1;
  LONG y1;
  LONG x2;
  LONG y2;
};

// Incomplete here, so code using this header can pass Present only null or a pointer obtained
// elsewhere.
struct RGNDATA;

// ---- interfaces --------------------------------------------------------------------------
class IDirect3D8;
// These forward declarations let each interface name the others in its methods before they are
// defined.
class IDirect3DDevice8;
class IDirect3DTexture8;
class IDirect3DSurface8;

// Never created by the software device; exists so stream 0 can be set to "no buffer".
class IDirect3DVertexBuffer8 : public IUnknown {
 protected:
  // Protected and non-virtual, as for every interface here. Code holding an interface pointer
  // cannot delete it and must end its use with Release.
  ~IDirect3DVertexBuffer8() = default;
};

// The entry object from Direct3DCreate8. It answers adapter, format and capability queries and
// creates the device.
class IDirect3D8 : public IUnknown {
 public:
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
  // GetGraphMode calls this with one format as both display and back-buffer format and with
  // windowed 0. It treats success as acceptance of that format.
  virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                                  BOOL windowed) = 0;
  // Checks one format, for a resource type and usage bits, on top of the given adapter format.
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
  // On success *device holds one reference for the caller.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) = 0;

 protected:
  ~IDirect3D8() = default;
};

// Each Set method has a matching Get that reads the value back: render states, textures, stage
// states, vertex shader and stream source.
class IDirect3DDevice8 : public IUnknown {
 public:
  // *d3d receives one reference.
  virtual HRESULT GetDirect3D(IDirect3D8** d3d) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
  virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
  // All four arguments may be null, which presents the whole back buffer to the device window.
  virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                          const RGNDATA* dirtyRegion) = 0;
  // *surface receives one reference.
  virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) = 0;
  // *texture receives one reference.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture8** texture) = 0;
  // Copies the levels of a source texture into a destination texture, typically from system memory
  // into a default-pool one.
  virtual HRESULT UpdateTexture(IDirect3DTexture8* source, IDirect3DTexture8* destination) = 0;
  // Drawing belongs between BeginScene and EndScene.
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // With count 0 and rects null the whole target is cleared. The flags pick which of colour, z and
  // stencil take the given values.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  // EndStateBlock closes the recording BeginStateBlock opened and returns its token.
  // ApplyStateBlock, CaptureStateBlock and DeleteStateBlock take that token.
  virtual HRESULT BeginStateBlock() = 0;
  virtual HRESULT EndStateBlock(DWORD* token) = 0;
  virtual HRESULT ApplyStateBlock(DWORD token) = 0;
  virtual HRESULT CaptureStateBlock(DWORD token) = 0;
  virtual HRESULT DeleteStateBlock(DWORD token) = 0;
  // *texture receives one reference (or null when the stage has none).
  virtual HRESULT GetTexture(DWORD stage, IDirect3DTexture8** texture) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  // Reads the vertices from the caller's memory, stride bytes apart; that memory is needed only
  // for the length of the call.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) = 0;
  // For fixed-function vertices the handle is a combination of D3DFVF_ bits.
  virtual HRESULT SetVertexShader(DWORD handle) = 0;
  virtual HRESULT GetVertexShader(DWORD* handle) = 0;
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) = 0;

 protected:
  ~IDirect3DDevice8() = default;
};

// A texture is a chain of levels numbered from 0 for the largest; GetLevelCount tells how many
// there are.
class IDirect3DTexture8 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual DWORD GetLevelCount() = 0;
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  // *surface receives one reference; the surface keeps its texture alive.
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;

 protected:
  ~IDirect3DTexture8() = default;
};

class IDirect3DSurface8 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  // rect null locks the whole surface; pBits then points at pixel (0, 0).
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  // Ends the lock LockRect opened. pBits from that lock must not be used afterwards.
  virtual HRESULT UnlockRect() = 0;

 protected:
  ~IDirect3DSurface8() = default;
};

using LPDIRECT3D8 = IDirect3D8*;
using LPDIRECT3DDEVICE8 = IDirect3DDevice8*;
using LPDIRECT3DTEXTURE8 = IDirect3DTexture8*;
using LPDIRECT3DSURFACE8 = IDirect3DSurface8*;

// The one import: an IDirect3D8 with one reference, or null on failure.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);
