#pragma once
// A font for one line of text in a box too small for it at its wanted size: the toolkit's
// default face has wide Latin letters and digits, and tall lines under a CJK locale.
#include <QFont>
#include <QSize>
#include <QString>

namespace seo {

// The largest font of the wanted face and weight, no larger than `wanted`, in which `text` drawn
// on one line and centred vertically shows whole inside `box`. Only where that face fits at no
// size are the installed faces made for simplified Chinese tried in its place.
QFont FontFittingBox(const QFont& wanted, const QString& text, QSize box);

// Whether `text` in `font`, drawn on one line centred vertically, shows whole inside `box`.
bool TextFitsBox(const QFont& font, const QString& text, QSize box);

}  // namespace seo
