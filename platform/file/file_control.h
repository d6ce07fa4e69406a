// Observation and control of the file stand-in for tests.
#pragma once

#include <functional>

#include "api/win32.h"

namespace platformfile {

// File and mapping handles open now, and views mapped now (for leak checks).
int OpenHandles();
int MappedViews();

// Runs hook once, inside the next MapViewOfFile, after the mapping's size is fixed and before
// the file's bytes are read into the view: tests change the file there as another process
// might.
void BeforeNextViewIsRead(std::function<void()> hook);

// The platform GetVersionExA reports: VER_PLATFORM_WIN32_NT (the default, Windows XP) or
// VER_PLATFORM_WIN32_WINDOWS (Windows 98), so both ways of opening a wide name can be tested.
void ReportPlatform(DWORD platformId);

}  // namespace platformfile
