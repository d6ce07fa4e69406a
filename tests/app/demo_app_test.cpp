// The demo application without its global: the animation figures, the window procedure's
// table, the constructor's question and icon, the per-frame steps, and the error report.
#include "app/demo_app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/demo_animation.h"
#include "platform/softdevice/soft_config.h"
#include "platform/window/resources.h"
#include "platform/window/window_control.h"
#include "tests/support/soft_device.h"
#include "tests/support/test_paths.h"

namespace {

// A demo application that also records what SetActive was told.
class ObservedDemoApp : public app::CDemoApp {
 public:
  // Records the flag first and then keeps the demo's own activation behaviour.
  void SetActive(bool isActive) override {
    activations.push_back(isActive);
    app::CDemoApp::SetActive(isActive);
  }
  HWND Window() const { return hWnd; }
  std::vector<bool> activations;
};

// Lets the window procedure below reach the application under test; while it is null, every
// message goes to DefWindowProcA.
ObservedDemoApp* g_app = nullptr;

}  // namespace

// The demo's table is applied through HandleDemoMessage, so tests can also call that function
// directly with a window of their own.
LRESULT app::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_app ? app::HandleDemoMessage(*g_app, window, message, wParam, lParam)
               : DefWindowProcA(window, message, wParam, lParam);
}

namespace {

// Copies the float's bytes so that exact single-precision results can be pinned as bit patterns.
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Runs AdvanceScale from 1 until growing first turns false, counting the frames; both axes must
// change together.
TEST(DemoAnimation, ScaleTurnsAfter160FramesJustAboveFive) {
  sprite::Vec2 scale{1.0f, 1.0f};
  bool growing = true;
  int frame = 0;
  while (growing) {
    app::AdvanceScale(scale, growing);
    ++frame;
  }
  EXPECT_EQ(frame, 160);
  EXPECT_EQ(Bits(scale.x), 0x40A00016u) << scale.x;  // 5.0000105: single-precision error carried along
  EXPECT_EQ(scale.y, scale.x);
}

TEST(DemoAnimation, TurnsUpOneStepLateNearTwoHundredthsAndSwingsIn398Frames) {
  sprite::Vec2 scale{1.0f, 1.0f};
  bool growing = true;
  // Frames at which growing flipped: turns[0] is the first turn to shrinking, turns[1] the first
  // turn back to growing.
  int turns[5] = {};
  float lowest = 0.0f;
  for (int frame = 1, n = 0; n < 5; ++frame) {
    const bool before = growing;
    app::AdvanceScale(scale, growing);
    if (growing != before) {
      turns[n++] = frame;
      // Only a turn back to growing records the scale, so when the loop ends lowest holds the
      // value at turns[3].
      if (growing) lowest = scale.x;
    }
  }
  EXPECT_EQ(turns[1], 359);
  EXPECT_EQ(Bits(lowest), 0x3CCCCDDFu) << lowest;  // just above 0.025
  // Equal gaps of 398 between every other turn show that the swing repeats exactly once the first
  // growth from 1 is over.
  EXPECT_EQ(turns[2] - turns[0], 398);
  EXPECT_EQ(turns[3] - turns[1], 398);
  EXPECT_EQ(turns[4] - turns[2], 398);
}

TEST(DemoAnimation, RotationGrowsByOneDegreePerFrameWithoutWrapping) {
  float rotation = 0.0f;
  for (int frame = 1; frame <= 1000; ++frame) {
    rotation = app::AdvanceRotation(rotation);
    if (frame == 1) {
      EXPECT_EQ(Bits(rotation), 0x3C8EFA35u);
    }
    if (frame == 360) {
      EXPECT_EQ(Bits(rotation), 0x40C90FABu);
    }
    // The allowed drift grows with the frame number, since each frame adds one float step and its
    // rounding.
    ASSERT_NEAR(rotation, frame * 0.0174533, 1e-5 * frame) << frame;
  }
  EXPECT_EQ(Bits(rotation), 0x418BA055u);  // 17.45 radians: never reduced to one turn
}

// Each test gets a fresh window system and scripted answers.
class DemoTest : public PlatformTest {
 protected:
  void TearDown() override { g_app = nullptr; }

 private:
  // Every test starts with the scripted answer "no" to the constructor's question.
  ScopedEnv answer_{"PLENVORA_ANSWER", "no"};
};

TEST_F(DemoTest, ConstructorAsksTheQuestionAndSetsNameSizeIconAndCursor) {
  ObservedDemoApp app;
  const auto boxes = platformwindow::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, "Desea ejecutar en Pantalla Completa?");
  EXPECT_EQ(boxes[0].caption, "Modo de Ejecuci\xF3n");
  EXPECT_EQ(boxes[0].type, 0x23u);
  EXPECT_EQ(app.name, "Plenvora");
  EXPECT_EQ(app.width, 800);
  EXPECT_EQ(app.height, 600);
  EXPECT_FALSE(app.fullScreen);
  EXPECT_NE(app.hCursor, nullptr);
  // The icon must be the handle of the module's resource 101; the group lookup then checks its
  // three images.
  EXPECT_EQ(app.hIcon, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101)));
  const platformwindow::IconGroup* icons = platformwindow::IconGroupFromHandle(app.hIcon);
  ASSERT_NE(icons, nullptr);
  ASSERT_EQ(icons->images.size(), 3u);
  const std::uint32_t expected[3][2] = {{32, 16}, {32, 256}, {48, 256}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(icons->images[i].width, expected[i][0]);
    EXPECT_EQ(icons->images[i].height, expected[i][0]);
    EXPECT_EQ(icons->images[i].colorCount, expected[i][1]);
  }
  // Changing the scripted answer changes what a newly constructed application chooses.
  setenv("PLENVORA_ANSWER", "yes", 1);
  EXPECT_TRUE(ObservedDemoApp().fullScreen);
}

struct MessageCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  bool quits;
  int activation;  // -1: SetActive not called, else the value it gets
};
std::ostream& operator<<(std::ostream& out, const MessageCase& c) { return out << c.name; }

class WindowProcTable : public DemoTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(WindowProcTable, ActsAndAnswersAsTheTableSays) {
  const MessageCase& c = GetParam();
  ObservedDemoApp app;
  // A window of a plain class, so the demo's table acts only through the direct call below and not
  // through a window procedure.
  WNDCLASSA plain{};
  plain.lpfnWndProc = DefWindowProcA;
  plain.lpszClassName = "DemoTestWindow";
  ASSERT_NE(RegisterClassA(&plain), 0);
  HWND window =
      CreateWindowExA(0, "DemoTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // The live window count before the message, to show that no message in the table destroys a
  // window.
  const int windows = platformwindow::LiveWindows();

  const LRESULT result = app::HandleDemoMessage(app, window, c.message, c.wParam, 0);
  EXPECT_EQ(app.quit, c.quits);
  if (c.quits) {
    EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(platformwindow::LiveWindows(), windows) << "a close request must not destroy the window";
  if (c.activation < 0) {
    EXPECT_TRUE(app.activations.empty());
  } else {
    ASSERT_EQ(app.activations.size(), 1u);
    EXPECT_EQ(app.activations[0], c.activation == 1);
  }
  MSG quitMessage{};
  // Only WM_DESTROY posts WM_QUIT.
  EXPECT_EQ(PeekMessageA(&quitMessage, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0, c.message == WM_DESTROY);
}

// A wParam of 2 deactivates, because only 1 counts as active; right clicks and system keys set
// nothing.
INSTANTIATE_TEST_SUITE_P(Messages, WindowProcTable,
                         testing::Values(MessageCase{"activate", WM_ACTIVATEAPP, 1, false, 1},
                                         MessageCase{"deactivate", WM_ACTIVATEAPP, 0, false, 0},
                                         MessageCase{"activate_other_value", WM_ACTIVATEAPP, 2, false, 0},
                                         MessageCase{"destroy", WM_DESTROY, 0, false, -1},
                                         MessageCase{"close", WM_CLOSE, 0, true, -1},
                                         MessageCase{"key", WM_KEYDOWN, 'A', true, -1},
                                         MessageCase{"left_click", WM_LBUTTONDOWN, 0, true, -1},
                                         MessageCase{"right_click", WM_RBUTTONDOWN, 0, false, -1},
                                         MessageCase{"alt_key", WM_SYSKEYDOWN, VK_F1, false, -1}),
                         [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Runs in the folder that holds logo.jpg, as the program does.
class DemoSceneTest : public DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    ASSERT_NE(getcwd(previousDir_, sizeof previousDir_), nullptr);
    // logo.jpg is loaded from the current folder, so the test moves into the assets folder and
    // TearDown moves back.
    ASSERT_EQ(chdir((SourceFolder() + "/assets").c_str()), 0);
    // The sprite engine is once per program; this process starts it afresh.
    app::CD3DSprite::s_pDevice = nullptr;
    app::CD3DSprite::s_pRenderer = nullptr;
  }
  void TearDown() override {
    EXPECT_EQ(chdir(previousDir_), 0);
    DemoTest::TearDown();
  }
  char previousDir_[4096] = {};
};

TEST_F(DemoSceneTest, EachFrameClearsStepsAndDrawsTheLogoOnce) {
  // Device objects alive before the application exists; the count must return to this once the
  // application is destroyed.
  const long live = softdevice::LiveObjects();
  {
    ObservedDemoApp app;
    g_app = &app;
    app.Init(GetModuleHandleA(nullptr));
    EXPECT_TRUE(app.sprite.centered);
    ASSERT_NE(app.sprite.pTexture, nullptr);
    EXPECT_EQ(app.sprite.pFrames[0].right, 256);

    const unsigned clears = softdevice::CallCount(softdevice::Call::Clear);
    const unsigned draws = softdevice::CallCount(softdevice::Call::DrawPrimitiveUP);
    const unsigned presents = softdevice::CallCount(softdevice::Call::Present);
    // Replays the animation alongside the application, so the sprite's rotation and scale after
    // five frames can be compared exactly.
    float rotation = 0.0f;
    sprite::Vec2 scale{1.0f, 1.0f};
    bool growing = true;
    for (int frame = 0; frame < 5; ++frame) {
      app.Update();
      app.Render();
      rotation = app::AdvanceRotation(rotation);
      app::AdvanceScale(scale, growing);
    }
    // Each Render clears once, draws the logo with one DrawPrimitiveUP call and presents once.
    EXPECT_EQ(softdevice::CallCount(softdevice::Call::Clear), clears + 5);
    EXPECT_EQ(softdevice::CallCount(softdevice::Call::DrawPrimitiveUP), draws + 5);
    EXPECT_EQ(softdevice::CallCount(softdevice::Call::Present), presents + 5);
    EXPECT_EQ(app.sprite.rotation, rotation);
    EXPECT_EQ(app.sprite.scale.x, scale.x);
    EXPECT_EQ(app.sprite.scale.y, scale.y);

    PostMessageA(app.Window(), WM_KEYDOWN, VK_SPACE, 0);  // ends the loop; Run then shuts down
    app.Run();
    // The shutdown at the end of Run clears the sprite renderer and destroys the window.
    EXPECT_EQ(app::CD3DSprite::s_pRenderer, nullptr);
    EXPECT_EQ(platformwindow::LiveWindows(), 0);
    EXPECT_NE(app.sprite.pTexture, nullptr) << "the logo's texture goes with the application object";
  }
  // Leaving the scope destroys the application and with it the texture; every device object must
  // be released by then.
  EXPECT_EQ(softdevice::LiveObjects(), live);
}

TEST_F(DemoSceneTest, FailingDeviceIsReportedInTheErrorBoxAfterEverythingIsReleased) {
  ObservedDemoApp app;
  g_app = &app;
  // CreateDevice fails with E_FAIL; RunDemo catches the raised text, reports it and still returns
  // 0.
  softdevice::InjectFault(softdevice::Fault::CreateDevice, {E_FAIL});
  EXPECT_EQ(app::RunDemo(app, GetModuleHandleA(nullptr)), 0);
  const auto boxes = platformwindow::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 2u);  // the question, then the report
  EXPECT_EQ(boxes[1].owner, nullptr);
  EXPECT_EQ(boxes[1].caption, "An Exception has Occurred!!!");
  EXPECT_EQ(boxes[1].text, "<CD3DBaseApp::InitD3D(void)>\nError creando el dispositivo de Direct 3D");
  EXPECT_EQ(boxes[1].type, MB_ICONERROR);
  EXPECT_EQ(platformwindow::LiveWindows(), 0);
}

}  // namespace
