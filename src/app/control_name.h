#pragma once
// A control's object name (generation/control_names.h) as Qt holds it.
#include <QString>

#include <string_view>

#include "generation/control_names.h"

namespace seo {

inline QString ControlName(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace seo
