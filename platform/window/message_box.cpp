// Message boxes and debugger text. PLENVORA_ANSWER scripts the answer of every box, with
// either backend; without it a headless run cannot create a box (result 0).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/text/code_pages.h"
#include "platform/window/video_backend.h"
#include "platform/window/window_state.h"

using namespace platformwindow;

namespace {

constexpr UINT kButtonMask = 0xF;

// The buttons of each box type, affirmative first.
struct ButtonSet {
  UINT type;
  int buttons[3];
  int count;
};
constexpr ButtonSet kButtonSets[] = {
    {MB_OK, {IDOK}, 1},
    {MB_OKCANCEL, {IDOK, IDCANCEL}, 2},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, 3},
    {MB_YESNO, {IDYES, IDNO}, 2},
};

struct Answer {
  std::string_view word;
  int button;
};
constexpr Answer kAnswers[] = {{"yes", IDYES}, {"no", IDNO}, {"cancel", IDCANCEL}, {"ok", IDOK}};

const ButtonSet* FindButtons(UINT type) {
  for (const ButtonSet& set : kButtonSets)
    if (set.type == (type & kButtonMask)) return &set;
  return nullptr;
}

// The scripted answer as a button the box has: the named one when present, else "yes" and
// "ok" press the first button and "no" and "cancel" the last.
std::optional<int> ScriptedAnswer(const ButtonSet& buttons) {
  const char* setting = std::getenv("PLENVORA_ANSWER");
  if (!setting || !*setting) return std::nullopt;
  for (const Answer& answer : kAnswers) {
    if (answer.word != setting) continue;
    for (int i = 0; i < buttons.count; ++i)
      if (buttons.buttons[i] == answer.button) return answer.button;
    const bool affirmative = answer.button == IDYES || answer.button == IDOK;
    return affirmative ? buttons.buttons[0] : buttons.buttons[buttons.count - 1];
  }
  std::fprintf(stderr, "plenvora: PLENVORA_ANSWER '%s' is not yes, no, cancel or ok; ignored\n", setting);
  return std::nullopt;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const std::string textBytes = text ? text : "";
  const std::string captionBytes = caption ? caption : "Error";
  const std::string utf8Text = codepages::Windows1252ToUtf8(textBytes);
  const std::string utf8Caption = codepages::Windows1252ToUtf8(captionBytes);
  WindowObject* ownerWindow = FindWindowObject(owner);
  int result = 0;
  if (owner && !ownerWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  } else if (const ButtonSet* buttons = FindButtons(type); !buttons) {
    SetLastError(ERROR_INVALID_FLAGS);
  } else if (const auto scripted = ScriptedAnswer(*buttons)) {
    std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
    result = *scripted;
  } else {
    result = Backend().ShowMessageBox(ownerWindow, utf8Text, utf8Caption, type);
  }
  Windows().messageBoxes.push_back(MessageBoxCall{owner, textBytes, captionBytes, type, result});
  return result;
}

void OutputDebugStringA(LPCSTR text) {
  const std::string bytes = text ? text : "";
  Windows().debugOutput.push_back(bytes);
  std::fprintf(stderr, "%s\n", codepages::Windows1252ToUtf8(bytes).c_str());
}
