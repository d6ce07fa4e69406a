// The SDL2 backend: real windows, their events as window messages, frames scaled into the
// client area and presented with the display's refresh, and SDL message boxes. SDL is loaded when
// the first backend is made (platform/window/sdl_library.h).
#include <chrono>
#include <thread>

#include "platform/text/code_pages.h"
#include "platform/window/resources.h"
#include "platform/window/sdl_library.h"
#include "platform/window/video_backend.h"
#include "platform/window/window_frame.h"

namespace platformwindow {
namespace {

// SDL's functions, set once the library is loaded; the table lives until the process ends.
const SdlFunctions* sdl = nullptr;

struct SdlWindowData final : BackendWindowData {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // the frame, recreated when its size changes
  int textureWidth = 0, textureHeight = 0;
  bool vsync = false;
  std::chrono::steady_clock::time_point lastPresent{};

  ~SdlWindowData() override {
    if (texture) sdl->DestroyTexture(texture);
    if (renderer) sdl->DestroyRenderer(renderer);
    if (window) sdl->DestroyWindow(window);
  }
};

SdlWindowData* DataOf(WindowObject& window) { return static_cast<SdlWindowData*>(window.backend.get()); }

// SDL keys that have their own virtual-key code; letters and digits map to their upper-case ASCII.
struct KeyRow {
  SDL_Keycode key;
  WPARAM virtualKey;
};
// clang-format off
constexpr KeyRow kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},     {SDLK_RETURN, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},    {SDLK_LEFT, VK_LEFT},   {SDLK_UP, VK_UP},         {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
};
// clang-format on

WPARAM VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>(key);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<WPARAM>(key - SDLK_F1);
  for (const KeyRow& row : kKeys)
    if (row.key == key) return row.virtualKey;
  return 0xFF;  // a key the system has no code for
}

WindowObject* WindowOfSdlId(Uint32 id) {
  for (const auto& object : Windows().windows) {
    auto* data = DataOf(*object);
    if (data && sdl->GetWindowID(data->window) == id) return object.get();
  }
  return nullptr;
}

void SetIcon(SDL_Window* window, HICON icon) {
  const IconGroup* group = IconGroupFromHandle(icon);
  const IconImage* image = group ? BestIconImage(*group) : nullptr;
  if (!image) return;
  SDL_Surface* surface = sdl->CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(image->argb.data()), static_cast<int>(image->width), static_cast<int>(image->height),
      32, static_cast<int>(image->width * 4), SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  sdl->SetWindowIcon(window, surface);
  sdl->FreeSurface(surface);
}

// Buttons of a box type, as SDL lists them (right to left on most systems).
struct SdlButtons {
  UINT type;
  SDL_MessageBoxButtonData buttons[3];
  int count;
};
const SdlButtons kBoxButtons[] = {
    {MB_OK, {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}}, 1},
    {MB_OKCANCEL,
     {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}},
     2},
    {MB_YESNOCANCEL,
     {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
      {0, IDNO, "No"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}},
     3},
    {MB_YESNO, {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"}, {0, IDNO, "No"}}, 2},
};

Uint32 BoxFlags(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

class SdlBackend final : public VideoBackend {
 public:
  // SDL stays up until the process ends: quitting would unload the X libraries it loaded, and
  // windows still open at exit are closed after the backend object is gone.

  const char* Name() const override { return "sdl"; }

  void ScreenSize(int* width, int* height) override {
    SDL_DisplayMode mode{};
    if (sdl->GetDesktopDisplayMode(0, &mode) != 0) mode.w = 1024, mode.h = 768;
    *width = mode.w;
    *height = mode.h;
  }

  bool OpenWindow(WindowObject& window, int clientWidth, int clientHeight) override {
    auto data = std::make_unique<SdlWindowData>();
    const FrameSize frame = FrameForStyle(window.style);
    const bool framed = (window.style & WS_CAPTION) == WS_CAPTION;
    const Uint32 flags = SDL_WINDOW_HIDDEN | (framed ? 0 : SDL_WINDOW_BORDERLESS);
    // SDL places and sizes the client area; the system's frame goes around it.
    data->window = sdl->CreateWindow(codepages::Windows1252ToUtf8(window.caption).c_str(),
                                     window.outer.left + frame.left, window.outer.top + frame.top,
                                     clientWidth > 0 ? clientWidth : 1, clientHeight > 0 ? clientHeight : 1, flags);
    if (!data->window) return false;
    data->renderer = sdl->CreateRenderer(data->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!data->renderer) data->renderer = sdl->CreateRenderer(data->window, -1, SDL_RENDERER_SOFTWARE);
    if (!data->renderer) return false;
    SDL_RendererInfo info{};
    data->vsync = sdl->GetRendererInfo(data->renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    SetIcon(data->window, window.windowClass->description.hIcon);
    window.backend = std::move(data);
    return true;
  }

  void CloseWindow(WindowObject& window) override { window.backend.reset(); }

  void ShowWindow(WindowObject& window, bool visible) override {
    SdlWindowData* data = DataOf(window);
    if (!data) return;
    if (visible) {
      sdl->ShowWindow(data->window);
      sdl->RaiseWindow(data->window);
    } else {
      sdl->HideWindow(data->window);
    }
  }

  void ShowFrame(WindowObject& window, const ArgbFrame& frame) override {
    SdlWindowData* data = DataOf(window);
    if (!data || frame.width == 0 || frame.height == 0) return;
    const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
    if (!data->texture || data->textureWidth != width || data->textureHeight != height) {
      if (data->texture) sdl->DestroyTexture(data->texture);
      data->texture =
          sdl->CreateTexture(data->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
      data->textureWidth = width;
      data->textureHeight = height;
      if (!data->texture) return;
    }
    sdl->UpdateTexture(data->texture, nullptr, frame.pixels.data(), width * 4);
    sdl->RenderClear(data->renderer);
    sdl->RenderCopy(data->renderer, data->texture, nullptr, nullptr);  // scaled over the client area
    sdl->RenderPresent(data->renderer);
    PaceWithoutVsync(*data);
  }

  void PollEvents() override {
    SDL_Event event;
    while (sdl->PollEvent(&event)) Translate(event);
  }

  int ShowMessageBox(WindowObject* owner, const std::string& text, const std::string& caption, UINT type) override {
    const SdlButtons* set = nullptr;
    for (const SdlButtons& row : kBoxButtons)
      if (row.type == (type & 0xF)) set = &row;
    if (!set) return 0;
    SdlWindowData* parent = owner ? DataOf(*owner) : nullptr;
    const SDL_MessageBoxData box{
        BoxFlags(type), parent ? parent->window : nullptr, caption.c_str(), text.c_str(), set->count, set->buttons,
        nullptr};
    int pressed = -1;
    if (sdl->ShowMessageBox(&box, &pressed) != 0) return 0;
    // Closing the box without a button is its Escape button, as on Windows.
    if (pressed < 0)
      for (int i = 0; i < set->count; ++i)
        if (set->buttons[i].flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) pressed = set->buttons[i].buttonid;
    return pressed;
  }

 private:
  // Without a synchronised renderer, frames are spaced to a 60 Hz display.
  static void PaceWithoutVsync(SdlWindowData& data) {
    constexpr auto kFrame = std::chrono::microseconds(16667);
    const auto now = std::chrono::steady_clock::now();
    if (!data.vsync && now - data.lastPresent < kFrame) std::this_thread::sleep_until(data.lastPresent + kFrame);
    data.lastPresent = std::chrono::steady_clock::now();
  }

  static void Translate(const SDL_Event& event) {
    switch (event.type) {
      case SDL_WINDOWEVENT: {
        WindowObject* window = WindowOfSdlId(event.window.windowID);
        if (!window) return;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) PostMessageA(window, WM_CLOSE, 0, 0);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetActiveWindow(window, true);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetActiveWindow(window, false);
        return;
      }
      case SDL_KEYDOWN: {
        WindowObject* window = WindowOfSdlId(event.key.windowID);
        if (!window) return;
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        const LPARAM lParam = 1 | (LPARAM{event.key.keysym.scancode & 0xFF} << 16) | (alt ? KF_ALTDOWN_BIT : 0);
        // The system keys: any key with Alt held, and F10 (the menu key) on its own.
        const bool systemKey = alt || event.key.keysym.sym == SDLK_F10;
        PostMessageA(window, systemKey ? WM_SYSKEYDOWN : WM_KEYDOWN, VirtualKey(event.key.keysym.sym), lParam);
        return;
      }
      case SDL_MOUSEBUTTONDOWN: {
        WindowObject* window = WindowOfSdlId(event.button.windowID);
        if (!window) return;
        const UINT message = event.button.button == SDL_BUTTON_LEFT    ? WM_LBUTTONDOWN
                             : event.button.button == SDL_BUTTON_RIGHT ? WM_RBUTTONDOWN
                                                                       : WM_NULL;
        if (message != WM_NULL) PostMessageA(window, message, 0, MAKELPARAM(event.button.x, event.button.y));
        return;
      }
      default: return;  // SDL_QUIT follows a window's close request, which was already posted
    }
  }
};

}  // namespace

std::unique_ptr<VideoBackend> MakeSdlBackend() {
  sdl = LoadSdl();
  if (!sdl) return nullptr;                        // no SDL on this system, or one without a function the backend calls
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C ends the process as usual
  sdl->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // a full-screen back buffer is scaled smoothly
  if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return std::make_unique<SdlBackend>();
}

}  // namespace platformwindow
