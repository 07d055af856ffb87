#pragma once
// The one crossing between the program's code page 936 texts and Qt's strings.
#include <QString>

#include <string_view>

#include "text/types.h"

namespace seo {

QString TextToQString(const Text& text);
Text QStringToText(const QString& string);

// The window description's texts, which are UTF-8.
QString Utf8ToQString(std::string_view utf8);

// Multi-line boxes: the program speaks CR LF, the box holds LF.
QString TextToMultiLine(const Text& text);
Text MultiLineToText(const QString& string);

}  // namespace seo
