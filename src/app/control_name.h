#pragma once
// A control's object name (generation/control_names.h) as Qt holds it.
#include <QString>

#include <string_view>

#include "app/qt_text.h"
#include "generation/control_names.h"

namespace seo {

inline QString ControlName(std::string_view name) { return Utf8ToQString(name); }

}  // namespace seo
