// The SDL backend on the private X server that ./dev test starts (PLENVORA_XVFB_DISPLAY).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/resources.h"
#include "tests/support/soft_device.h"

// Under the sanitizers: the X, SDL and D-Bus libraries keep allocations until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\n";
}

namespace {


// Every message RecordingProc sees, in arrival order; it is global because a window procedure has
// no object to write to, so SetUp and the Alt+F4 check clear it.
std::vector<MSG> g_received;

// Records the message first and only then hands it to DefWindowProcA, so messages that default
// handling sends back to this window, such as the close request after Alt+F4, are recorded after
// the one that caused them.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_received.push_back(MSG{window, message, wParam, lParam, 0, {}});
  return DefWindowProcA(window, message, wParam, lParam);
}

class SdlBackendTest : public PlatformTest {
 protected:
  // PlatformTest::SetUp runs only once the environment is in place, and the name check afterwards
  // confirms that the SDL backend is the one this process got.
  void SetUp() override {
    const char* display = std::getenv("PLENVORA_XVFB_DISPLAY");
    // Without the private display the whole fixture is skipped rather than failed, so runs without
    // an X server still pass.
    if (!display) GTEST_SKIP() << "no X server for window tests (./dev test starts one)";
    setenv("DISPLAY", display, 1);
    setenv("PLENVORA_VIDEO", "sdl", 1);  // before the backend's first use in this process
    // The X server has no GPU: SDL's own software renderer instead of a GL emulation.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    PlatformTest::SetUp();
    ASSERT_STREQ(platformwindow::BackendName(), "sdl");
    g_received.clear();
  }

  HWND MakeRecordingWindow() {
    HMODULE module = GetModuleHandleA(nullptr);
    // Registers a 32 by 32 icon under resource 101 so that LoadIconA below finds it by the same
    // number; the pixel vector holds exactly 32 * 32 entries.
    platformwindow::RegisterIconGroup(module, 101, {{32, 32, 256, std::vector<std::uint32_t>(32 * 32, 0xFF2080C0u)}});
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = module;
    windowClass.hIcon = LoadIconA(module, MAKEINTRESOURCEA(101));
    windowClass.lpszClassName = "Nuestra Ventana";
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and can
    // only be used in functions returning void.
    EXPECT_NE(RegisterClassA(&windowClass), 0);
    // The class name must match the one registered above; the caption is single-byte text whose
    // \xF3 byte the backend has to turn into UTF-8 for SDL.
    HWND window = CreateWindowExA(0, "Nuestra Ventana", "Modo de Ejecuci\xF3n", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                                  nullptr, nullptr, module, nullptr);
    EXPECT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
  }

  // The one SDL window the stand-in opened.
  static SDL_Window* OnlySdlWindow() {
    // Scans window IDs 1 to 63 and returns the first one SDL knows, or nullptr when none is open,
    // which the last test uses to see that DestroyWindow closed it.
    for (Uint32 id = 1; id < 64; ++id)
      if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    return nullptr;
  }

  // Pumps until a message arrives or a second has passed.
  static bool NextMessage(MSG* msg) {
    // 100 tries with a 10 ms pause each make up the one-second limit.
    for (int tries = 0; tries < 100; ++tries) {
      if (PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE)) return true;
      SDL_Delay(10);
    }
    return false;
  }
};

TEST_F(SdlBackendTest, RealWindowHasTheClientSizeAndTheUtf8Caption) {
  MakeRecordingWindow();
  SDL_Window* window = OnlySdlWindow();
  ASSERT_NE(window, nullptr);
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // The 320 by 240 given to CreateWindowExA is the outer size; the SDL window gets only the client
  // area, here 8 pixels narrower and 34 pixels shorter.
  EXPECT_EQ(width, 312);
  EXPECT_EQ(height, 206);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Modo de Ejecuci\xC3\xB3n");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);  // the X server's screen
  ASSERT_FALSE(g_received.empty());
  // Creating and showing the window ends with WM_ACTIVATEAPP as the last message the window
  // procedure recorded.
  EXPECT_EQ(g_received.back().message, WM_ACTIVATEAPP);
}

TEST_F(SdlBackendTest, InputEventsBecomeWindowMessages) {
  HWND window = MakeRecordingWindow();
  const Uint32 id = SDL_GetWindowID(OnlySdlWindow());
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = id;
  // SDLK_a must come out as virtual key 'A', the upper-case code that letter keys use.
  key.key.keysym.sym = SDLK_a;
  SDL_PushEvent(&key);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.windowID = id;
  click.button.button = SDL_BUTTON_LEFT;
  // The click's position comes back packed into lParam, x in the low word and y in the high word,
  // as MAKELPARAM(10, 20) builds it.
  click.button.x = 10;
  click.button.y = 20;
  SDL_PushEvent(&click);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = id;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);

  std::vector<MSG> taken;
  MSG msg{};
  // Stops after three messages or when a second passes without one; the size assertion below tells
  // the two apart.
  while (taken.size() < 3 && NextMessage(&msg))
    if (msg.message != WM_ACTIVATEAPP) taken.push_back(msg);  // focus changes may come from the X server
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].message, WM_KEYDOWN);
  EXPECT_EQ(taken[0].wParam, WPARAM{'A'});
  EXPECT_EQ(taken[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(taken[1].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(taken[2].message, WM_CLOSE);
  EXPECT_EQ(taken[2].hwnd, window);

  // Alt+F4 comes as a system key, which default handling turns into a close request.
  key.key.keysym.sym = SDLK_F4;
  key.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&key);
  ASSERT_TRUE(NextMessage(&msg));
  while (msg.message == WM_ACTIVATEAPP) ASSERT_TRUE(NextMessage(&msg));
  EXPECT_EQ(msg.message, WM_SYSKEYDOWN);
  // The record is cleared so that it then holds the key message at index 0 followed by whatever
  // default handling sent in response.
  g_received.clear();
  DispatchMessageA(&msg);
  ASSERT_GE(g_received.size(), 2u);
  EXPECT_EQ(g_received[1].message, WM_CLOSE);
}

// One key press to push, with the message, the virtual key and the Alt bit of lParam it must
// become.
struct KeyCase {
  const char* name;
  SDL_Keycode key;
  Uint16 modifiers;
  UINT message;
  WPARAM virtualKey;
  bool altBit;
};

class SdlKeys : public SdlBackendTest, public testing::WithParamInterface<KeyCase> {};

// Keys arrive as the legacy system sends them: F10 and every key with Alt held are system keys,
// which the demo's window procedure leaves to default handling (only a plain key press quits).
TEST_P(SdlKeys, ArriveAsTheLegacySystemSendsThem) {
  const KeyCase& c = GetParam();
  MakeRecordingWindow();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(OnlySdlWindow());
  key.key.keysym.sym = c.key;
  key.key.keysym.mod = c.modifiers;
  SDL_PushEvent(&key);
  MSG msg{};
  ASSERT_TRUE(NextMessage(&msg));
  while (msg.message == WM_ACTIVATEAPP) ASSERT_TRUE(NextMessage(&msg));
  EXPECT_EQ(msg.message, c.message);
  EXPECT_EQ(msg.wParam, c.virtualKey);
  EXPECT_EQ((msg.lParam & KF_ALTDOWN_BIT) != 0, c.altBit);
}

// F10 is a system key even without Alt while F9 is not; VK_F1 + 9 relies on the function-key codes
// being consecutive. Either Alt key makes the press a system key with the Alt bit set.
INSTANTIATE_TEST_SUITE_P(Keys, SdlKeys,
                         testing::Values(KeyCase{"Letter", SDLK_a, KMOD_NONE, WM_KEYDOWN, 'A', false},
                                         KeyCase{"F10", SDLK_F10, KMOD_NONE, WM_SYSKEYDOWN, VK_F1 + 9, false},
                                         KeyCase{"F9", SDLK_F9, KMOD_NONE, WM_KEYDOWN, VK_F1 + 8, false},
                                         KeyCase{"AltLetter", SDLK_a, KMOD_LALT, WM_SYSKEYDOWN, 'A', true},
                                         KeyCase{"AltF10", SDLK_F10, KMOD_RALT, WM_SYSKEYDOWN, VK_F1 + 9, true}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(SdlBackendTest, DevicePresentsIntoTheWindowAndScriptedBoxesNeedNoClick) {
  HWND window = MakeRecordingWindow();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  IDirect3DDevice8* device = nullptr;
  // The device is bound to the window's HWND, so Present draws into that window's SDL window.
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device), S_OK);
  for (int frame = 0; frame < 3; ++frame) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFCEEDCD, 1.0f, 0);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  }
  EXPECT_EQ(platformwindow::PresentedFrames(), 3u);
  device->Release();
  d3d->Release();
  // ScopedEnv holds PLENVORA_ANSWER for the rest of the test, and MessageBoxA takes "no" from it
  // as IDNO instead of waiting for a click.
  ScopedEnv answer("PLENVORA_ANSWER", "no");
  EXPECT_EQ(MessageBoxA(window, "Desea ejecutar en Pantalla Completa?", "Modo", MB_YESNOCANCEL | MB_ICONQUESTION),
            IDNO);
  EXPECT_TRUE(DestroyWindow(window));
  // Destroying the HWND must close its SDL window as well, so the ID scan finds nothing.
  EXPECT_EQ(OnlySdlWindow(), nullptr);
}

}  // namespace
