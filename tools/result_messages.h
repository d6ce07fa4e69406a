// One sentence for each result code the tool can meet, for its "FILE: message" error lines.
#pragma once

#include <string>

#include "api/win32.h"

std::string ResultMessage(HRESULT result);
