// The device's side of soft_config.h: where its objects report to the control state.
#pragma once

#include "platform/softdevice/soft_config.h"

namespace softdevice {

// True when an injected fault applies to this call; *code then holds the result to return.
bool ShouldFail(Fault where, HRESULT* code, D3DFORMAT format = D3DFMT_UNKNOWN);
void CountCall(Call call);
void RecordDeviceTypeQuery(D3DFORMAT backBufferFormat);

// Keeps the live-object count: one instance inside every device object.
class LiveObject {
 public:
  LiveObject();
  ~LiveObject();
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;
};

}  // namespace softdevice
