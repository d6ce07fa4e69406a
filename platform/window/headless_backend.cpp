// The backend for machines without a display: windows exist only as records, frames go
// nowhere but the screenshot, and presenting never waits.
#include <cstdio>

#include "platform/window/video_backend.h"

namespace platformwindow {
namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

class HeadlessBackend final : public VideoBackend {
 public:
  const char* Name() const override { return "headless"; }
  void ScreenSize(int* width, int* height) override {
    *width = kScreenWidth;
    *height = kScreenHeight;
  }
  bool OpenWindow(WindowObject&, int, int) override { return true; }
  void CloseWindow(WindowObject&) override {}
  void ShowWindow(WindowObject&, bool) override {}
  void ShowFrame(WindowObject&, const ArgbFrame&) override {}
  void PollEvents() override {}
  // No box can be created; the text still reaches whoever reads the log.
  int ShowMessageBox(WindowObject*, const std::string& text, const std::string& caption, UINT) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return 0;
  }
};

}  // namespace

std::unique_ptr<VideoBackend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace platformwindow
