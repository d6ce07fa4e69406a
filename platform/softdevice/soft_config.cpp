// The control state behind soft_config.h and soft_hooks.h. Devices on several threads (the
// texture tool's batch jobs) share it, so it is kept under one lock.
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/softdevice/soft_config.h"
#include "platform/softdevice/soft_hooks.h"

namespace softdevice {
namespace {

struct ArmedFault {
  bool armed = false;
  FaultRule rule;
  // Counts only calls whose format matched the rule, up to rule.skip.
  unsigned passed = 0;  // matching calls let through so far
};

struct ControlState {
  const DeviceProfile* selected = nullptr;
  std::array<ArmedFault, static_cast<size_t>(Fault::Count)> faults{};
  std::array<unsigned, static_cast<size_t>(Call::Count)> calls{};
  std::vector<D3DFORMAT> deviceTypeQueries;
};

// One lock guards everything in ControlState. The live-object count is an atomic outside it, so
// LiveObject construction never waits on the lock and Reset leaves the count alone.
std::mutex g_stateLock;

ControlState& State() {
  static ControlState state;
  return state;
}

std::atomic<long> g_liveObjects{0};

const DeviceProfile* FindProfile(std::string_view name) {
  for (const DeviceProfile& profile : Profiles())
    if (profile.name == name) return &profile;
  return nullptr;
}

}  // namespace

// The lookup and the store happen under the lock, so a concurrent ActiveProfile sees either the
// old selection or the new one.
bool SelectProfile(std::string_view name) {
  const std::lock_guard lock(g_stateLock);
  const DeviceProfile* profile = FindProfile(name);
  if (profile) State().selected = profile;
  return profile != nullptr;
}

// Returns a reference into the profile table. While nothing is selected, the environment is read
// again on each call, so an unknown name repeats its note every time.
const DeviceProfile& ActiveProfile() {
  const std::lock_guard lock(g_stateLock);
  if (State().selected) return *State().selected;
  const char* fromEnv = std::getenv("PLENVORA_DEVICE");
  if (fromEnv && *fromEnv) {
    if (const DeviceProfile* profile = FindProfile(fromEnv)) return *profile;
    std::fprintf(stderr, "plenvora: unknown PLENVORA_DEVICE '%s', using %s\n", fromEnv,
                 std::string(Profiles().front().name).c_str());
  }
  return Profiles().front();
}

void InjectFault(Fault where, FaultRule rule) {
  const std::lock_guard lock(g_stateLock);
  State().faults[static_cast<size_t>(where)] = ArmedFault{true, rule, 0};
}

bool ShouldFail(Fault where, HRESULT* code, D3DFORMAT format) {
  const std::lock_guard lock(g_stateLock);
  ArmedFault& fault = State().faults[static_cast<size_t>(where)];
  if (!fault.armed) return false;
  // D3DFMT_UNKNOWN in the rule matches every format; a call with another format neither fails nor
  // counts toward skip.
  if (fault.rule.format != D3DFMT_UNKNOWN && fault.rule.format != format) return false;
  // With skip = 2, the first two matching calls succeed and every later one fails. The fault stays
  // armed until Reset or a new InjectFault.
  if (fault.passed < fault.rule.skip) {
    ++fault.passed;
    return false;
  }
  *code = fault.rule.code;
  return true;
}

void CountCall(Call call) {
  const std::lock_guard lock(g_stateLock);
  ++State().calls[static_cast<size_t>(call)];
}
unsigned CallCount(Call call) {
  const std::lock_guard lock(g_stateLock);
  return State().calls[static_cast<size_t>(call)];
}

void RecordDeviceTypeQuery(D3DFORMAT backBufferFormat) {
  const std::lock_guard lock(g_stateLock);
  State().deviceTypeQueries.push_back(backBufferFormat);
}
std::vector<D3DFORMAT> DeviceTypeQueries() {
  const std::lock_guard lock(g_stateLock);
  return State().deviceTypeQueries;
}

LiveObject::LiveObject() { ++g_liveObjects; }
LiveObject::~LiveObject() { --g_liveObjects; }
long LiveObjects() { return g_liveObjects; }

void Reset() {
  const std::lock_guard lock(g_stateLock);
  // Replaces the whole state, the recorded CheckDeviceType formats included, with a default one.
  State() = ControlState{};
}

}  // namespace softdevice
