/*
 * Gives a new device the platform's default state, and moves single values between a DeviceState
 * and state-block entries by key. The constructor writes the non-zero defaults over the
 * zero-initialised arrays. ReadState and WriteState switch on StateKey::kind to pick the one field
 * a key names. StateBlock keeps a list of distinct keys with values: Capture refreshes each value
 * from a state, and Apply writes each one back, in the order Record first saw the keys.
 */
#include "platform/softdevice/device_state.h"

#include <algorithm>
#include <bit>

namespace softdevice {
namespace {

// A state number paired with its default value.
struct Default {
  DWORD index;
  DWORD value;
};

// Render states whose documented default is not zero.
constexpr Default kRenderDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_CLIPPING, 1},
    {D3DRS_PATCHSEGMENTS, std::bit_cast<DWORD>(1.0f)},
};

// Stage states whose default is not zero, for every stage (stage 0's operations follow).
// clang-format off
constexpr Default kStageDefaults[] = {
    {D3DTSS_COLOROP, D3DTOP_DISABLE},     {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_CURRENT},
    {D3DTSS_ALPHAOP, D3DTOP_DISABLE},     {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
    {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},  {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
    {D3DTSS_MAGFILTER, D3DTEXF_POINT},    {D3DTSS_MINFILTER, D3DTEXF_POINT},
};
// clang-format on

}  // namespace

DeviceState::DeviceState() {
  // Only the listed indices are written. Every other render state keeps the zero from the member's
  // brace initialiser.
  for (const Default& d : kRenderDefaults) render[d.index] = d.value;
  for (DWORD s = 0; s < D3D_TEXTURE_STAGE_COUNT; ++s) {
    for (const Default& d : kStageDefaults) stage[s][d.index] = d.value;
    // Each stage reads the coordinate set with its own number, so stage 3 reads set 3.
    stage[s][D3DTSS_TEXCOORDINDEX] = s;
  }
  // These two lines must follow the loop, or the loop would put back DISABLE. After construction
  // only stage 0 combines; every later stage stays disabled.
  stage[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
  stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
}

// The indices are used without checks, so key.index and key.sub must lie within the arrays of the
// chosen kind. A Stream key returns both its stride (in number) and its buffer.
StateValue ReadState(const DeviceState& state, const StateKey& key) {
  switch (key.kind) {
    case StateKey::Render: return {state.render[key.index], {}, {}};
    case StateKey::Stage: return {state.stage[key.sub][key.index], {}, {}};
    case StateKey::Texture: return {0, state.texture[key.sub], {}};
    case StateKey::VertexShader: return {state.vertexShader, {}, {}};
    case StateKey::Stream: return {state.streamStride[key.sub], {}, state.stream[key.sub]};
  }
  // Only reached for a kind outside the enum; the result is an all-empty value.
  return {};
}

// A Stream key sets the buffer and the stride together. A Render, Stage or VertexShader key reads
// only value.number.
void WriteState(DeviceState& state, const StateKey& key, const StateValue& value) {
  switch (key.kind) {
    case StateKey::Render: state.render[key.index] = value.number; break;
    case StateKey::Stage: state.stage[key.sub][key.index] = value.number; break;
    case StateKey::Texture: state.texture[key.sub] = value.texture; break;
    case StateKey::VertexShader: state.vertexShader = value.number; break;
    case StateKey::Stream:
      state.stream[key.sub] = value.buffer;
      state.streamStride[key.sub] = value.number;
      break;
  }
}

// Equality compares kind, index and sub. For example, recording Render 7, then Stage 0/1, then
// Render 7 again leaves two entries: Render 7 first, holding the newer value.
void StateBlock::Record(const StateKey& key, StateValue value) {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
  if (found != entries_.end())
    found->second = std::move(value);
  else
    entries_.emplace_back(key, std::move(value));
}

void StateBlock::Capture(const DeviceState& state) {
  // Keeps the recorded key set and replaces each value with the state's current one.
  for (auto& [key, value] : entries_) value = ReadState(state, key);
}

void StateBlock::Apply(DeviceState& state) const {
  // Record keeps keys unique, so each field is written at most once and the order cannot change
  // the result.
  for (const auto& [key, value] : entries_) WriteState(state, key, value);
}

}  // namespace softdevice
