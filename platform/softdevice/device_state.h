// Every value a Set* call of the device can change, and the state blocks that record them.
#pragma once

#include <array>
#include <vector>

#include "api/d3d8.h"
#include "base/com_ptr.h"

namespace softdevice {

inline constexpr UINT kStreamCount = 16;

struct DeviceState {
  DeviceState();  // the platform's documented defaults

  std::array<DWORD, D3D_RENDERSTATE_COUNT> render{};
  DWORD stage[D3D_TEXTURE_STAGE_COUNT][D3D_TEXTURESTAGESTATE_COUNT]{};  // the rasterizer reads rows of it
  std::array<base::ComPtr<IDirect3DTexture8>, D3D_TEXTURE_STAGE_COUNT> texture;
  DWORD vertexShader = 0;
  std::array<base::ComPtr<IDirect3DVertexBuffer8>, kStreamCount> stream;
  std::array<UINT, kStreamCount> streamStride{};
};

// One settable thing: a render state, a stage state, a stage's texture, the vertex shader
// or a stream. `index` and `sub` are the state number, the stage or the stream.
struct StateKey {
  enum Kind { Render, Stage, Texture, VertexShader, Stream } kind;
  DWORD index = 0;
  DWORD sub = 0;
  bool operator==(const StateKey&) const = default;
};

// A value for a key; the object pointers hold one reference each.
struct StateValue {
  DWORD number = 0;  // state value, shader handle or stream stride
  base::ComPtr<IDirect3DTexture8> texture;
  base::ComPtr<IDirect3DVertexBuffer8> buffer;
};

StateValue ReadState(const DeviceState& state, const StateKey& key);
void WriteState(DeviceState& state, const StateKey& key, const StateValue& value);

// The keys recorded between BeginStateBlock and EndStateBlock, each with the value it replays.
class StateBlock {
 public:
  // The latest value recorded for a key replaces the earlier one; keys keep their first order.
  void Record(const StateKey& key, StateValue value);
  void Capture(const DeviceState& state);
  void Apply(DeviceState& state) const;

 private:
  std::vector<std::pair<StateKey, StateValue>> entries_;
};

}  // namespace softdevice
