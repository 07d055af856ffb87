#pragma once
// What the edit boxes do with keys beyond the system's own handling.
#include <windows.h>

#include "window/window_description.h"

namespace seo::win32 {

using window::ControlKind;

// Every box leaves Tab to move the focus and Esc to the window; a multi-line box keeps Enter
// for a new line. The pass-count box takes, of the characters typed, only digits and "-";
// control keys and pasted text pass.
void ApplyEditBehaviour(HWND box, ControlKind kind);

// Whether a typed character may enter the pass-count box.
bool PassCountAccepts(wchar_t typed);

}  // namespace seo::win32
