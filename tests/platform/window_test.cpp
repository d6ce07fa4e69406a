// The window stand-in (headless): classes, windows, the queue, message boxes, frames, icons.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/presentation.h"
#include "platform/window/resources.h"
#include "tests/support/soft_device.h"
#include "tests/support/temp_files.h"

namespace {


// Every message a window of the recording class received, in order.
std::vector<MSG> g_received;

// Appends each message to g_received before passing it to DefWindowProcA, so the record includes
// messages whose default handling goes on to destroy the window, such as WM_CLOSE.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_received.push_back(MSG{window, message, wParam, lParam, 0, {}});
  return DefWindowProcA(window, message, wParam, lParam);
}

// Fixture shared by the window tests; g_received is global because a window procedure is a plain
// function and cannot reach the fixture.
class WindowTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Cleared after the base setup so messages left over from an earlier test never show up in
    // this one.
    g_received.clear();
  }
  // Keeps only the message codes, in arrival order, so a whole sequence can be compared with one
  // vector.
  std::vector<UINT> ReceivedMessages() const {
    std::vector<UINT> messages;
    for (const MSG& msg : g_received) messages.push_back(msg.message);
    return messages;
  }
};

TEST_F(WindowTest, ClassesRegisterOnceAndGoOnlyWithoutWindows) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.lpszClassName = "Nuestra Ventana";
  // The first registration must succeed; the same name a second time is refused with
  // ERROR_CLASS_ALREADY_EXISTS rather than replacing the first.
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  EXPECT_EQ(RegisterClassA(&windowClass), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  HWND window = CreateWindowExA(0, "Nuestra Ventana", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Unregistering is refused while any window of the class lives, succeeds exactly once after the
  // last one is destroyed, and a third try finds no class.
  EXPECT_EQ(UnregisterClassA("Nuestra Ventana", nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_EQ(UnregisterClassA("Nuestra Ventana", nullptr), 1);
  EXPECT_EQ(UnregisterClassA("Nuestra Ventana", nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  // With the class gone, creation by its name fails and reports that the class cannot be found.
  EXPECT_EQ(CreateWindowExA(0, "Nuestra Ventana", "x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowTest, LifeOfAWindowInMessages) {
  // The recorded sequence starts here: creation sends WM_CREATE and then WM_ACTIVATEAPP.
  HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 800, 600, RecordingProc);
  SetFocus(window);  // already active: no second WM_ACTIVATEAPP
  ASSERT_TRUE(DestroyWindow(window));
  // Destruction adds WM_DESTROY and then WM_NCDESTROY, in that order after the creation messages.
  EXPECT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_CREATE, WM_ACTIVATEAPP, WM_DESTROY, WM_NCDESTROY}));
  // The WM_ACTIVATEAPP wParam of 1 marks activation, not deactivation.
  EXPECT_EQ(g_received[1].wParam, 1u);
  // Once destroyed the handle is stale: a second DestroyWindow and GetClientRect both fail.
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  RECT rect{};
  EXPECT_FALSE(GetClientRect(window, &rect));
  EXPECT_EQ(platformwindow::LiveWindows(), 0);
}

TEST_F(WindowTest, ClientAreaIsTheOuterSizeLessTheFrame) {
  RECT rect{};
  ASSERT_TRUE(GetClientRect(MakeWindow(WS_OVERLAPPEDWINDOW, 800, 600), &rect));
  // An overlapped window loses 8 pixels of width and 34 of height to its frame, so 800 x 600 gives
  // 792 x 566, while a WS_POPUP window keeps its full size.
  EXPECT_EQ(rect.right, 792);
  EXPECT_EQ(rect.bottom, 566);
  ASSERT_TRUE(GetClientRect(MakeWindow(WS_POPUP, 1024, 768), &rect));
  EXPECT_EQ(rect.right, 1024);
  EXPECT_EQ(rect.bottom, 768);
  // 5 - 8 would give -3, which is clamped to 0.
  ASSERT_TRUE(GetClientRect(MakeWindow(WS_OVERLAPPEDWINDOW, 5, 5), &rect));
  EXPECT_EQ(rect.right, 0);  // never negative
  // The reported screen is fixed at 1024 x 768.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(WindowTest, QueueKeepsOrderFiltersAndDeliversQuitLast) {
  HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 800, 600, RecordingProc);
  // Drops the creation messages so only the posted ones are compared below.
  g_received.clear();
  // Posted before the other two messages, yet the queue hands WM_QUIT out only after every other
  // message.
  PostQuitMessage(3);
  ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, 'A', 0));
  ASSERT_TRUE(PostMessageA(window, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 7)));
  MSG msg{};
  // A filter range of one code finds the mouse message behind the key message, and PM_NOREMOVE
  // leaves it queued, so the loop below still takes all three.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  EXPECT_EQ(msg.lParam, MAKELPARAM(5, 7));
  std::vector<UINT> taken;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    taken.push_back(msg.message);
    // Dispatching WM_QUIT reaches no procedure because it carries no window, which is why the
    // received list stops at two.
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(taken, (std::vector<UINT>{WM_KEYDOWN, WM_LBUTTONDOWN, WM_QUIT}));
  EXPECT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_KEYDOWN, WM_LBUTTONDOWN}));
  // The loop ends with WM_QUIT still in msg, whose wParam carries the exit code given to
  // PostQuitMessage.
  EXPECT_EQ(msg.wParam, 3u);
  // The address of a local vector is no window handle the system made, so posting to it fails.
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(&taken), WM_NULL, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, DefaultHandlingClosesOnCloseAndAltF4) {
  HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 800, 600, RecordingProc);
  // Without the Alt bit in lParam the default procedure ignores F4 and the window stays.
  DefWindowProcA(window, WM_SYSKEYDOWN, VK_F4, 0);  // F4 without Alt does nothing
  EXPECT_EQ(platformwindow::LiveWindows(), 1);
  // With the Alt bit it sends WM_CLOSE, whose default handling destroys the window, so the count
  // falls to zero.
  DefWindowProcA(window, WM_SYSKEYDOWN, VK_F4, KF_ALTDOWN_BIT);
  EXPECT_EQ(platformwindow::LiveWindows(), 0);
  const auto messages = ReceivedMessages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_CLOSE), messages.end());
}

TEST_F(WindowTest, InjectedFaultsFailOnceAndLeaveThingsAsTheyWere) {
  // Each injected fault fails only the next call of its kind; the call after it behaves normally.
  platformwindow::InjectWindowFault(platformwindow::WindowFault::DestroyWindow);
  HWND window = MakeWindow();
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The refused destruction leaves the window alive, so the retry on the next line can succeed.
  EXPECT_EQ(platformwindow::LiveWindows(), 1);
  EXPECT_TRUE(DestroyWindow(window));
  platformwindow::InjectWindowFault(platformwindow::WindowFault::CreateWindow);
  EXPECT_EQ(CreateWindowExA(0, TestWindowClass().c_str(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // The window was destroyed above, so the second unregister succeeds once the single fault is
  // spent.
  platformwindow::InjectWindowFault(platformwindow::WindowFault::UnregisterClass);
  EXPECT_FALSE(UnregisterClassA(TestWindowClass().c_str(), nullptr));
  EXPECT_TRUE(UnregisterClassA(TestWindowClass().c_str(), nullptr));
}

// ---- message boxes -------------------------------------------------------------------------
struct AnswerCase {
  // Environment value giving the scripted answer; null leaves the variable unset.
  const char* answer;  // null: unset
  UINT type;
  // Button code MessageBoxA must return, or 0 when no button is pressed.
  int expected;
};

// Runs the same box under every AnswerCase; the box takes its answer from the environment variable
// set for the call.
class MessageBoxTest : public WindowTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MessageBoxTest, ScriptedAnswerPressesAButtonTheBoxHas) {
  const AnswerCase& c = GetParam();
  // Scoped so the variable is restored after the case and later tests see no answer.
  ScopedEnv answer("PLENVORA_ANSWER", c.answer ? std::optional<std::string>(c.answer) : std::nullopt);
  EXPECT_EQ(MessageBoxA(nullptr, "Desea ejecutar en Pantalla Completa?", "Modo de Ejecuci\xF3n", c.type), c.expected);
}

// An answer the box lacks maps to a button it has: "cancel" on Yes/No gives IDNO, any answer on
// MB_OK gives IDOK, "yes" on OK/Cancel gives IDOK; an unknown word or an unset variable presses
// nothing and returns 0.
INSTANTIATE_TEST_SUITE_P(Answers, MessageBoxTest,
                         ::testing::Values(AnswerCase{"yes", MB_YESNOCANCEL | MB_ICONQUESTION, IDYES},
                                           AnswerCase{"no", MB_YESNOCANCEL | MB_ICONQUESTION, IDNO},
                                           AnswerCase{"cancel", MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
                                           AnswerCase{"cancel", MB_YESNO, IDNO}, AnswerCase{"no", MB_OK, IDOK},
                                           AnswerCase{"yes", MB_OKCANCEL, IDOK},
                                           AnswerCase{"no", MB_OKCANCEL, IDCANCEL},
                                           AnswerCase{nullptr, MB_YESNOCANCEL, 0},  // headless: no box
                                           AnswerCase{"maybe", MB_YESNO, 0}));

TEST_F(WindowTest, MessageBoxesAreLoggedAsTheirOwnBytes) {
  ScopedEnv answer("PLENVORA_ANSWER", "yes");
  // The type 0x40010 is MB_TOPMOST (0x40000) combined with MB_ICONERROR (0x10), and the log keeps
  // it as given.
  MessageBoxA(nullptr, "Fallo en la destrucci\xF3n de ventana", "Plenvora", MB_TOPMOST | MB_ICONERROR);
  MessageBoxA(nullptr, "x", "y", 0x7);  // no such button set
  const auto log = platformwindow::MessageBoxLog();
  ASSERT_EQ(log.size(), 2u);
  // The text is kept byte for byte, including the non-ASCII byte, with no conversion.
  EXPECT_EQ(log[0].text, "Fallo en la destrucci\xF3n de ventana");
  EXPECT_EQ(log[0].type, 0x40010u);
  // The "yes" answer presses the only button of a box whose button bits are zero.
  EXPECT_EQ(log[0].result, IDOK);
  EXPECT_EQ(log[1].result, 0);
  OutputDebugStringA("No se pudo crear cuadro de dialogo");
  // Debug output goes to its own log, separate from the message boxes.
  EXPECT_EQ(platformwindow::DebugOutputLog(), std::vector<std::string>{"No se pudo crear cuadro de dialogo"});
}

// ---- frames and screenshots ----------------------------------------------------------------
struct PngSize {
  // Both stay zero when the file cannot be read, so a failed read fails the width check.
  std::uint32_t width = 0, height = 0;
  // Three bytes per pixel, rows packed one after another.
  std::vector<std::uint8_t> rgb;
};

// Reads a PNG through libpng's simplified API, converted to RGB; any failure returns an empty
// PngSize.
PngSize ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  PngSize result;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  // The format is set before PNG_IMAGE_SIZE so the buffer is sized for three bytes per pixel,
  // whatever the file stores.
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for packed rows of width times three bytes.
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return PngSize{};
  result.width = image.width;
  result.height = image.height;
  return result;
}

class FrameTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    path_ = TempPath("frame.png");
    // Removing a leftover file first makes the existence check in the frame-limit test meaningful.
    std::remove(path_.c_str());
  }
  void TearDown() override {
    std::remove(path_.c_str());
    WindowTest::TearDown();
  }
  // Presents `count` frames of 4 x 2 pixels, frame i filled with the colour 0xFF000000 + i.
  void PresentFrames(HWND window, unsigned count) {
    // Eight words hold 4 x 2 pixels; the pitch of 16 bytes is 4 pixels of 4 bytes.
    std::uint32_t pixels[8];
    // Numbering restarts at 1 on every call, so the third frame overall, sent first by a second
    // call, carries blue 1.
    for (unsigned i = 1; i <= count; ++i) {
      std::fill(std::begin(pixels), std::end(pixels), 0xFF000000u + i);
      const platformwindow::PresentedFrame frame{reinterpret_cast<std::uint8_t*>(pixels), 16, 4, 2, D3DFMT_X8R8G8B8};
      ASSERT_TRUE(platformwindow::PresentToWindow(window, frame));
    }
  }
  // Temporary path the screenshot variable points to; removed before and after each test.
  std::string path_;
};

TEST_F(FrameTest, FrameLimitPostsCloseAndWritesTheScreenshot) {
  // With a limit of 3 frames, the third presented frame posts WM_CLOSE and writes the screenshot.
  ScopedEnv frames("PLENVORA_FRAMES", "3");
  ScopedEnv shot("PLENVORA_SCREENSHOT", path_);
  HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 800, 600, RecordingProc);
  PresentFrames(window, 2);
  MSG msg{};
  // After two frames neither a close request nor a screenshot exists yet.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(std::filesystem::exists(path_));
  PresentFrames(window, 3);  // frames 3 to 5: the third reaches the limit
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CLOSE);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "the close request is posted once";
  PngSize png = ReadPng(path_);
  ASSERT_EQ(png.width, 4u);
  // In X8R8G8B8 the low byte is blue, so rgb[2] is the blue of the first pixel.
  EXPECT_EQ(png.rgb[2], 1u);  // blue of frame 1 of the second call: the third frame overall
  // Destroying the window writes the frames presented since.
  DestroyWindow(window);
  png = ReadPng(path_);
  // Frame 3 of the second call, the fifth overall, is the last one presented before the window
  // went away.
  EXPECT_EQ(png.rgb[2], 3u);
}

TEST_F(FrameTest, SixteenBitFramesAreWidenedForTheScreenshot) {
  ScopedEnv shot("PLENVORA_SCREENSHOT", path_);
  HWND window = MakeWindow();
  // Red's 5 bits are 31 and green's 6 bits are 63; both widen to 0xFF in the eight-bit PNG.
  const std::uint16_t pixels[2] = {0xF800, 0x07E0};  // R5G6B5 red, green
  ASSERT_TRUE(platformwindow::PresentToWindow(
      window, platformwindow::PresentedFrame{reinterpret_cast<const std::uint8_t*>(pixels), 4, 2, 1, D3DFMT_R5G6B5}));
  // Without a frame limit the screenshot is written only on this request.
  platformwindow::FlushScreenshot();
  PngSize png = ReadPng(path_);
  ASSERT_EQ(png.rgb.size(), 6u);
  EXPECT_EQ(png.rgb, (std::vector<std::uint8_t>{0xFF, 0, 0, 0, 0xFF, 0}));
  // A handle that names no window is refused.
  EXPECT_FALSE(platformwindow::PresentToWindow(reinterpret_cast<HWND>(&png.rgb), {}));
}

// ---- icons ---------------------------------------------------------------------------------
TEST_F(WindowTest, RegisteredIconGroupIsFoundByItsModuleAndId) {
  HMODULE module = GetModuleHandleA(nullptr);
  // Each argb vector holds exactly width x height pixels, which registration checks, as the
  // shortened vector below shows.
  std::vector<platformwindow::IconImage> images = {
      {32, 32, 16, std::vector<std::uint32_t>(32 * 32, 0xFF0000FFu)},
      {48, 48, 256, std::vector<std::uint32_t>(48 * 48, 0xFF00FF00u)},
      {32, 32, 256, std::vector<std::uint32_t>(32 * 32, 0xFFFF0000u)},
  };
  // Registered under the module and a numeric id; LoadIconA with MAKEINTRESOURCEA finds it by the
  // same pair.
  ASSERT_TRUE(platformwindow::RegisterIconGroup(module, 4101, images));
  HICON icon = LoadIconA(module, MAKEINTRESOURCEA(4101));
  ASSERT_NE(icon, nullptr);
  const platformwindow::IconGroup* group = platformwindow::IconGroupFromHandle(icon);
  ASSERT_NE(group, nullptr);
  // Of the two 32-pixel images and the one 48-pixel image, the 48-pixel one is chosen.
  EXPECT_EQ(platformwindow::BestIconImage(*group)->width, 48u);
  // An id with no registered group fails with ERROR_RESOURCE_NAME_NOT_FOUND.
  EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(4102)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // One pixel short of 32 x 32, so the next registration is refused.
  images[0].argb.pop_back();
  EXPECT_FALSE(platformwindow::RegisterIconGroup(module, 4103, images));
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  // Asking twice for the same stock object gives the same handle, and an unknown index gives null.
  EXPECT_EQ(GetStockObject(BLACK_BRUSH), GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(GetStockObject(99), nullptr);
}

}  // namespace
