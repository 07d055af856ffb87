#pragma once
// A font for a multi-line box whose whole text must show: the toolkit's CJK faces step their
// lines half as far again as their characters are tall, so at the wanted size a text laid out
// for that size can run past the box's bottom.
#include <QFont>
#include <QSize>

class QTextDocument;

namespace seo {

// The largest font of the wanted face and weight, no larger than `wanted`, in which every line of
// `document`, wrapped at the viewport's width and stepped at the face's own line spacing, lies
// inside `viewport`; the smallest tried when none does.
QFont FontFittingLines(const QFont& wanted, const QTextDocument& document, QSize viewport);

}  // namespace seo
