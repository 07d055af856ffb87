#pragma once
// The IDs the window's controls carry on the Win32 API: the tab control's, and one for each
// control of the window description, 1001 onwards on the first page, 1101 on the second, 1201
// on the third, in the description's order. Tests find controls by them.
#include <string_view>

#include "window/window_description.h"

namespace seo::win32 {

inline constexpr int kTabControlId = 1000;

int ControlId(const window::ControlDescription& control);
// The ID of the described control of that name; 0 when there is none.
int ControlId(std::string_view name);
// The described control with that ID; null when there is none.
const window::ControlDescription* DescribedControl(int id);

}  // namespace seo::win32
