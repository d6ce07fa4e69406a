// CD3DBaseApp against the software device and the headless window stand-in: the failure
// table, the full-screen format choice, shutdown in any state and the never-waiting loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/base_app.h"
#include "tests/support/soft_device.h"
#include "platform/softdevice/soft_config.h"
#include "platform/window/window_control.h"

namespace {

// Records the hooks it is called through, and what the frame held at the time.
class TestApp final : public app::CD3DBaseApp {
 public:
  // With quitAfterUpdates at 0 the && short-circuits, so updates is not counted and quit is never
  // set here; with 10, the tenth Update sets quit.
  void Update() override {
    events.push_back("Update");
    if (quitAfterUpdates && ++updates == quitAfterUpdates) quit = true;
  }
  void Render() override { events.push_back("Render"); }
  void InitScene() override {
    events.push_back("InitScene");
    // Records whether Init had already made the device and the window when it called InitScene.
    sceneSawDevice = pDevice != nullptr && hWnd != nullptr;
  }
  void ReleaseScene() override {
    events.push_back("ReleaseScene");
    // Shows whether the device was still held when the scene was released.
    releaseSawDevice = pDevice != nullptr;
  }

  // Read-only views of the base class's protected members, for the assertions.
  HWND Window() const { return hWnd; }
  bool Active() const { return active; }
  IDirect3DDevice8* Device() const { return pDevice; }
  IDirect3D8* Direct3D() const { return pD3D; }
  int Count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }

  std::vector<std::string> events;
  int quitAfterUpdates = 0;
  int updates = 0;
  bool sceneSawDevice = false;
  bool releaseSawDevice = false;
};

// The window procedure below reaches the application through this pointer. SetUp sets it and
// TearDown clears it, so messages outside a test go straight to DefWindowProcA.
TestApp* g_app = nullptr;

}  // namespace

// The application's window procedure, as the demo writes it.
LRESULT app::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_app) {
    switch (message) {
      // Only a wParam of exactly 1 activates; any other value deactivates.
      case WM_ACTIVATEAPP: g_app->SetActive(wParam == 1); break;
      case WM_DESTROY: PostQuitMessage(0); break;
      case WM_CLOSE:
      case WM_KEYDOWN:
      // These set quit and return 0 without passing the message on. A close request therefore
      // never reaches DefWindowProcA and does not destroy the window; Shutdown, which Run calls at
      // its end, does that.
      case WM_LBUTTONDOWN: g_app->quit = true; return 0;
      default: break;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

namespace {

constexpr const char* kExceptionCaption = "An Exception has Occurred!!!";

class BaseAppTest : public PlatformTest {
 protected:
  void SetUp() override {
    g_app = &app_;
    // This is the outer window size; the windowed test shows the back buffer gets the smaller
    // client area.
    app_.width = 800;
    app_.height = 600;
  }
  void TearDown() override { g_app = nullptr; }
  // Runs Init and returns the raised text, or null when nothing was raised.
  const char* InitRaising() {
    try {
      app_.Init(GetModuleHandleA(nullptr));
    } catch (const char* text) {
      return text;
    }
    return nullptr;
  }
  // Reads the first back buffer's description; the surface reference from GetBackBuffer is
  // released before returning.
  D3DSURFACE_DESC BackBufferDesc() {
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(app_.Device()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), S_OK);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    surface->Release();
    return desc;
  }
  TestApp app_;
};

// ---- the failure table ---------------------------------------------------------------------
struct FailureCase {
  const char* name;
  // Sets up the one fault or profile that makes a single Init step fail.
  void (*arrange)(TestApp& app);
  const char* text;
};

class InitFailureTest : public BaseAppTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InitFailureTest, RaisesItsTextAndReportsItAfterReleasingEverything) {
  GetParam().arrange(app_);
  const char* raised = InitRaising();
  ASSERT_NE(raised, nullptr);
  EXPECT_EQ(std::string(raised), std::string(GetParam().text));  // byte for byte
  EXPECT_EQ(app_.Count("InitScene"), 0) << "later steps must not run";

  // ReportException must release the scene, device, Direct3D and window before it shows one box.
  // That box has no owner, carries the raised text and the fixed caption, and uses MB_ICONERROR.
  app_.ReportException(raised);
  EXPECT_EQ(app_.events.back(), "ReleaseScene");
  EXPECT_FALSE(app_.Active());
  EXPECT_EQ(app_.Direct3D(), nullptr);
  EXPECT_EQ(app_.Device(), nullptr);
  EXPECT_EQ(app_.Window(), nullptr);
  EXPECT_EQ(platformwindow::LiveWindows(), 0);
  const auto boxes = platformwindow::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, GetParam().text);
  EXPECT_EQ(boxes[0].caption, kExceptionCaption);
  EXPECT_EQ(boxes[0].type, UINT{MB_ICONERROR});
}

// Takes the class name first, so the application's own RegisterClassA is refused and InitWindow
// raises its registration error.
void PreRegisterClass(TestApp&) {
  WNDCLASSA taken{};
  taken.lpfnWndProc = DefWindowProcA;
  taken.hInstance = GetModuleHandleA(nullptr);
  taken.lpszClassName = "Nuestra Ventana";
  RegisterClassA(&taken);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InitFailureTest,
    ::testing::Values(
        FailureCase{"RegisterClass", PreRegisterClass,
                    "<CD3DBaseApp::InitWindow(void)>\nError registering window class"},
        FailureCase{"CreateWindow",
                    [](TestApp&) { platformwindow::InjectWindowFault(platformwindow::WindowFault::CreateWindow); },
                    "<CD3DBaseApp::InitWindow(void)>\nError abriendo la ventana"},
        FailureCase{"Direct3DCreate", [](TestApp&) { softdevice::InjectFault(softdevice::Fault::Direct3DCreate); },
                    "<CD3DBaseApp::InitD3D(void)>\nError intentando crear Direct 3D"},
        FailureCase{"DisplayMode", [](TestApp&) { softdevice::InjectFault(softdevice::Fault::AdapterDisplayMode); },
                    "<CD3DBaseApp::InitD3D(void)>\nError capturando el modo de video"},
        FailureCase{"CreateDevice",
                    [](TestApp&) { softdevice::InjectFault(softdevice::Fault::CreateDevice, {D3DERR_NOTAVAILABLE}); },
                    "<CD3DBaseApp::InitD3D(void)>\nError creando el dispositivo de Direct 3D"},
        FailureCase{"NoSixteenBitMode",
                    [](TestApp& app) {
                      // The profile offers no 16-bit full-screen format. fullScreen makes Init go
                      // through GetGraphMode, which raises before any device is made.
                      softdevice::SelectProfile("no-16bit-fullscreen");
                      app.fullScreen = true;
                    },
                    "<CD3DBaseApp::GetGraphMode(void)>\nNo se pudo encontrar un modo de video adecuado."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- full-screen format choice -------------------------------------------------------------
struct GraphModeCase {
  const char* name;
  const char* profile;
  bool failR5G6B5;  // inject a refusal of R5G6B5
  D3DFORMAT chosen;
  // The formats CheckDeviceType was asked about, in the order they were asked.
  std::vector<D3DFORMAT> asked;
};

class GraphModeTest : public BaseAppTest, public ::testing::WithParamInterface<GraphModeCase> {};

TEST_P(GraphModeTest, PrefersR5G6B5AndAsksForX1R5G5B5OnlyWhenRefused) {
  const GraphModeCase& c = GetParam();
  softdevice::SelectProfile(c.profile);
  // The fault names D3DFMT_R5G6B5, so only that query is refused and the next format is tried.
  if (c.failR5G6B5)
    softdevice::InjectFault(softdevice::Fault::CheckDeviceType, {D3DERR_NOTAVAILABLE, 0, D3DFMT_R5G6B5});
  app_.fullScreen = true;
  ASSERT_EQ(InitRaising(), nullptr);
  // Example: with R5G6B5 refused the queries are {R5G6B5, X1R5G5B5} and the back buffer takes
  // X1R5G5B5. When R5G6B5 is accepted, only one query is made.
  EXPECT_EQ(softdevice::DeviceTypeQueries(), c.asked);
  const D3DSURFACE_DESC desc = BackBufferDesc();
  EXPECT_EQ(desc.Format, c.chosen);
  // In full screen the back buffer keeps the requested 800 x 600, while the window covers the
  // whole screen.
  EXPECT_EQ(desc.Width, 800u);
  EXPECT_EQ(desc.Height, 600u);
  RECT client{};
  GetClientRect(app_.Window(), &client);
  EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN)) << "a borderless window over the screen";
  EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYSCREEN));
  app_.Shutdown();
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, GraphModeTest,
    ::testing::Values(
        GraphModeCase{"R5G6B5Offered", "dx8-default", false, D3DFMT_R5G6B5, {D3DFMT_R5G6B5}},
        GraphModeCase{"OnlyX1R5G5B5", "x555-fullscreen", false, D3DFMT_X1R5G5B5, {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}},
        GraphModeCase{"R5G6B5Refused", "dx8-default", true, D3DFMT_X1R5G5B5, {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both 16-bit formats are queried and refused, then Init raises, and CreateDevice is never called.
TEST_F(BaseAppTest, NoSixteenBitModeMeansNoDeviceCreationIsAttempted) {
  softdevice::SelectProfile("no-16bit-fullscreen");
  app_.fullScreen = true;
  ASSERT_NE(InitRaising(), nullptr);
  EXPECT_EQ(softdevice::DeviceTypeQueries(), (std::vector<D3DFORMAT>{D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}));
  EXPECT_EQ(softdevice::CallCount(softdevice::Call::CreateDevice), 0u);
  app_.Shutdown();
}

// ---- windowed start-up ---------------------------------------------------------------------
TEST_F(BaseAppTest, WindowedBackBufferIsTheClientAreaOfTheOuterSize) {
  app_.name = "Plenvora";
  ASSERT_EQ(InitRaising(), nullptr);
  EXPECT_TRUE(app_.Active());
  EXPECT_TRUE(app_.sceneSawDevice);
  RECT client{};
  ASSERT_TRUE(GetClientRect(app_.Window(), &client));
  const D3DSURFACE_DESC desc = BackBufferDesc();
  EXPECT_EQ(desc.Width, static_cast<UINT>(client.right));
  EXPECT_EQ(desc.Height, static_cast<UINT>(client.bottom));
  EXPECT_LT(desc.Width, 800u);
  EXPECT_LT(desc.Height, 600u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);  // the display mode's format
  EXPECT_TRUE(softdevice::DeviceTypeQueries().empty());

  // Clears with an ARGB colour, then reads the first pixel of the X8R8G8B8 buffer; memcpy copies
  // its four bytes without casting the locked pointer.
  ASSERT_EQ(app_.ClearBackBuffer(0xFFCEEDCD), S_OK);
  IDirect3DSurface8* surface = nullptr;
  app_.Device()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface);
  D3DLOCKED_RECT locked{};
  surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, locked.pBits, 4);
  EXPECT_EQ(pixel, 0xFFCEEDCDu);
  surface->UnlockRect();
  surface->Release();
  app_.Shutdown();
  EXPECT_TRUE(app_.releaseSawDevice) << "the scene goes before the device";
  EXPECT_TRUE(platformwindow::MessageBoxLog().empty());
}

// ---- shutdown in any state -----------------------------------------------------------------
TEST_F(BaseAppTest, ShutdownWithoutInitTriesToUnregisterAndSaysSo) {
  // Even without Init, Shutdown calls ReleaseScene and tries to unregister the class. The refusal
  // is shown once, with the caption the application has while name is unset.
  app_.Shutdown();
  EXPECT_EQ(app_.events, std::vector<std::string>{"ReleaseScene"});
  EXPECT_FALSE(app_.Active());
  const auto boxes = platformwindow::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Fallo en el retiro de registro");
  EXPECT_EQ(boxes[0].caption, "Sin Nombre");
  EXPECT_EQ(boxes[0].type, 0x40010u);
  EXPECT_EQ(boxes[0].owner, nullptr);
}

TEST_F(BaseAppTest, FailedDestroyIsReportedAndTheClassStaysBusy) {
  app_.name = "Plenvora";
  ASSERT_EQ(InitRaising(), nullptr);
  // Only DestroyWindow fails. Shutdown still clears hWnd, and the window that survives keeps the
  // class registered, so a second box follows.
  platformwindow::InjectWindowFault(platformwindow::WindowFault::DestroyWindow);
  app_.Shutdown();
  EXPECT_EQ(app_.Window(), nullptr);
  const auto boxes = platformwindow::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Fallo en la destrucci\xF3n de ventana");
  EXPECT_EQ(boxes[0].caption, "Plenvora");
  EXPECT_EQ(boxes[0].type, 0x40010u);
  EXPECT_EQ(boxes[1].text, "Fallo en el retiro de registro");  // the window still holds the class
}

TEST_F(BaseAppTest, FailedUnregisterAloneGivesOneBox) {
  ASSERT_EQ(InitRaising(), nullptr);
  // Only UnregisterClass fails, so its report is the one box and no destroy failure appears.
  platformwindow::InjectWindowFault(platformwindow::WindowFault::UnregisterClass);
  app_.Shutdown();
  const auto boxes = platformwindow::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Fallo en el retiro de registro");
}

TEST_F(BaseAppTest, ReleaseWindowDrainsTheQueue) {
  ASSERT_EQ(InitRaising(), nullptr);
  // A thread message with no window, left in the queue for Shutdown to drain together with the
  // WM_QUIT that WM_DESTROY posts.
  PostMessageA(nullptr, WM_NULL, 0, 0);
  app_.Shutdown();  // the window procedure posts WM_QUIT on WM_DESTROY; both are drained
  MSG msg{};
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(platformwindow::LiveWindows(), 0);
}

// ---- the main loop -------------------------------------------------------------------------
TEST_F(BaseAppTest, InactiveLoopKeepsPumpingAndNeverUpdatesOrRenders) {
  ASSERT_EQ(InitRaising(), nullptr);
  // Deactivates before the first pass. The five WM_NULL messages and WM_CLOSE are still pumped
  // while inactive, so Update and Render never run, but quit is set and Run ends.
  PostMessageA(app_.Window(), WM_ACTIVATEAPP, 0, 0);
  for (int i = 0; i < 5; ++i) PostMessageA(app_.Window(), WM_NULL, 0, 0);
  PostMessageA(app_.Window(), WM_CLOSE, 0, 0);
  app_.Run();
  EXPECT_EQ(app_.Count("Update"), 0);
  EXPECT_EQ(app_.Count("Render"), 0);
  EXPECT_EQ(app_.Window(), nullptr) << "Run ends with Shutdown";
  EXPECT_EQ(app_.Device(), nullptr);
}

TEST_F(BaseAppTest, ActiveLoopUpdatesThenRendersOncePerPass) {
  ASSERT_EQ(InitRaising(), nullptr);
  // Four queued messages, the last a key that sets quit, give four passes of Update then Render
  // before ReleaseScene. The pass that handles the key still updates and renders.
  for (int i = 0; i < 3; ++i) PostMessageA(app_.Window(), WM_NULL, 0, 0);
  PostMessageA(app_.Window(), WM_KEYDOWN, 'A', 0);
  app_.Run();
  const std::vector<std::string> expected = {"InitScene", "Update", "Render", "Update", "Render",
                                             "Update",    "Render", "Update", "Render", "ReleaseScene"};
  EXPECT_EQ(app_.events, expected);
}

TEST_F(BaseAppTest, QuitMessageDoesNotEndTheLoopOnlyTheFlagDoes) {
  ASSERT_EQ(InitRaising(), nullptr);
  // WM_QUIT is just another message to this loop; only quit, set here by the tenth Update, stops
  // it.
  PostQuitMessage(0);
  app_.quitAfterUpdates = 10;
  app_.Run();
  EXPECT_EQ(app_.Count("Update"), 10);
}

TEST_F(BaseAppTest, ReactivationResumesUpdates) {
  ASSERT_EQ(InitRaising(), nullptr);
  // The first two passes run inactive, then WM_ACTIVATEAPP with 1 reactivates.
  PostMessageA(app_.Window(), WM_ACTIVATEAPP, 0, 0);
  PostMessageA(app_.Window(), WM_NULL, 0, 0);
  PostMessageA(app_.Window(), WM_ACTIVATEAPP, 1, 0);
  PostMessageA(app_.Window(), WM_LBUTTONDOWN, 0, 0);
  app_.Run();
  EXPECT_EQ(app_.Count("Update"), 2);  // the reactivating pass and the clicking pass
}

}  // namespace
