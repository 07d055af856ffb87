#pragma once
// A font for one line of text in a box too small for it at its wanted size: the toolkit's
// default face has wide Latin letters and digits, and tall lines under a CJK locale.
#include <QFont>
#include <QSize>
#include <QString>

namespace seo {

// The largest font, no larger than `wanted` and of its weight, in which `text` drawn on one line
// and centred vertically shows whole inside `box`. The wanted face is tried first at each size,
// then the installed faces made for simplified Chinese, whose Latin letters are narrower.
QFont FontFittingBox(const QFont& wanted, const QString& text, QSize box);

// Whether `text` in `font`, drawn on one line centred vertically, shows whole inside `box`.
bool TextFitsBox(const QFont& font, const QString& text, QSize box);

}  // namespace seo
