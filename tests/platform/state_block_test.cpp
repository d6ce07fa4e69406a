// Device states, their Get counterparts and state blocks.
#include <gtest/gtest.h>

#include "tests/support/soft_device.h"

namespace {


// Each listed render state must read back at its initial value before anything has set it.
TEST_F(DeviceTest, StatesStartAtThePlatformDefaults) {
  DWORD value = 0;
  struct Expected {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  for (const Expected& e : {Expected{D3DRS_FILLMODE, D3DFILL_SOLID}, Expected{D3DRS_CULLMODE, D3DCULL_CCW},
                            Expected{D3DRS_SRCBLEND, D3DBLEND_ONE}, Expected{D3DRS_DESTBLEND, D3DBLEND_ZERO},
                            Expected{D3DRS_ALPHABLENDENABLE, 0}, Expected{D3DRS_CLIPPING, 1}}) {
    ASSERT_EQ(device_->GetRenderState(e.state, &value), S_OK);
    EXPECT_EQ(value, e.value) << "render state " << e.state;
  }
  // Stage 0 starts modulating and stage 1 starts disabled, while a stage's texture coordinate
  // index starts at its own number, 3 for stage 3.
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, D3DTOP_MODULATE);
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, D3DTOP_DISABLE);
  device_->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &value);
  EXPECT_EQ(value, 3u);
}

TEST_F(DeviceTest, OutOfRangeStatesAreRefused) {
  DWORD value = 0;
  // D3D_RENDERSTATE_COUNT lies past the last render state; out-of-range indexes and a null output
  // pointer each return D3DERR_INVALIDCALL.
  EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3D_RENDERSTATE_COUNT), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetRenderState(D3DRS_FILLMODE, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTextureStageState(D3D_TEXTURE_STAGE_COUNT, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(40), &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTexture(D3D_TEXTURE_STAGE_COUNT, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetStreamSource(16, nullptr, 0), D3DERR_INVALIDCALL);
}

// Records two states, checks that recording applied nothing, then captures and applies.
TEST_F(DeviceTest, RecordedCallsAreNotAppliedAndReplayByHandle) {
  // Cull mode is first set to a value the block will not hold, so reading it back shows whether
  // recording applied the recorded one.
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), S_OK);
  ASSERT_EQ(device_->BeginStateBlock(), S_OK);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  // Vertex shader handles are recorded as well, not only render and stage states.
  device_->SetVertexShader(0x144);
  DWORD block = 0;
  ASSERT_EQ(device_->EndStateBlock(&block), S_OK);
  // A block handle is nonzero; 0 is refused as a handle in the out-of-order test.
  EXPECT_NE(block, 0u);

  DWORD value = 0, shader = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, D3DCULL_CW) << "recording must not apply";
  device_->GetVertexShader(&shader);
  EXPECT_EQ(shader, 0u);

  ASSERT_EQ(device_->ApplyStateBlock(block), S_OK);
  device_->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, D3DCULL_NONE);
  device_->GetTextureStageState(0, D3DTSS_MAGFILTER, &value);
  EXPECT_EQ(value, D3DTEXF_LINEAR);
  device_->GetVertexShader(&shader);
  EXPECT_EQ(shader, 0x144u);

  // Capture takes the current values of exactly the recorded states.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);  // not recorded
  // Capturing replaces the block's cull mode with the current CCW but does not add fill mode,
  // which was never recorded.
  ASSERT_EQ(device_->CaptureStateBlock(block), S_OK);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
  ASSERT_EQ(device_->ApplyStateBlock(block), S_OK);
  device_->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, D3DCULL_CCW);
  device_->GetRenderState(D3DRS_FILLMODE, &value);
  // Fill mode keeps the POINT set after capturing, since the block has no fill mode to apply.
  EXPECT_EQ(value, D3DFILL_POINT);

  EXPECT_EQ(device_->DeleteStateBlock(block), S_OK);
  // Once deleted the handle is unknown, so applying it and deleting it again are both refused.
  EXPECT_EQ(device_->ApplyStateBlock(block), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DeleteStateBlock(block), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, StateBlockCallsOutOfOrderAreRefused) {
  DWORD block = 0;
  // End without Begin, unknown handles, 0 as a handle, a nested Begin and a null output while
  // recording are all refused; the null End leaves recording open, as the next End shows.
  EXPECT_EQ(device_->EndStateBlock(&block), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->ApplyStateBlock(12345), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CaptureStateBlock(0), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginStateBlock(), S_OK);
  EXPECT_EQ(device_->BeginStateBlock(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndStateBlock(nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndStateBlock(&block), S_OK);
  DWORD second = 0;
  device_->BeginStateBlock();
  // Applying is refused while recording, even with a valid handle.
  EXPECT_EQ(device_->ApplyStateBlock(block), D3DERR_INVALIDCALL) << "not while recording";
  device_->EndStateBlock(&second);
  // Each EndStateBlock hands out a new handle.
  EXPECT_NE(second, block);
  device_->DeleteStateBlock(block);
  device_->DeleteStateBlock(second);
}

// The texture and stream of stage 0 and stream 0, as a sprite renderer saves them.
TEST_F(DeviceTest, TextureAndStreamInBlocksHoldReferences) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
  device_->BeginStateBlock();
  // Recording null values puts texture stage 0 and stream 0 into the block; the values themselves
  // are replaced when the block is captured.
  device_->SetTexture(0, nullptr);
  device_->SetStreamSource(0, nullptr, 0);
  DWORD saved = 0;
  device_->EndStateBlock(&saved);

  ASSERT_EQ(device_->SetTexture(0, texture), S_OK);
  // AddRef returns the new count, and the Release right after undoes it.
  EXPECT_EQ(texture->AddRef(), 3u);  // ours, the device's, this one
  texture->Release();
  device_->CaptureStateBlock(saved);
  EXPECT_EQ(texture->AddRef(), 4u);  // the block holds one more
  texture->Release();

  device_->SetTexture(0, nullptr);
  // A non-null sentinel, so the check shows that GetTexture wrote nullptr rather than leaving the
  // value alone.
  IDirect3DTexture8* current = reinterpret_cast<IDirect3DTexture8*>(this);
  device_->GetTexture(0, &current);
  EXPECT_EQ(current, nullptr);
  device_->ApplyStateBlock(saved);
  device_->GetTexture(0, &current);
  EXPECT_EQ(current, texture);
  // GetTexture added a reference to what it returned, which is given back here.
  current->Release();

  device_->DeleteStateBlock(saved);
  device_->SetTexture(0, nullptr);
  // With the block deleted and the stage cleared, only the creation reference remains, so this
  // Release reaches 0.
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(DeviceTest, SystemMemoryTexturesCannotBeSet) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture), S_OK);
  // Creating in the system-memory pool succeeds; only binding such a texture to a stage is
  // refused.
  EXPECT_EQ(device_->SetTexture(0, texture), D3DERR_INVALIDCALL);
  texture->Release();
}

}  // namespace
