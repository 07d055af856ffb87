#pragma once
// A font for one line of text in a box too small for it at its wanted size: the toolkit's
// default face has wide Latin letters and digits, and tall lines under a CJK locale.
#include <QFont>
#include <QSize>
#include <QString>

namespace seo {

// The largest font of the wanted face and weight, no larger than `wanted`, in which `text` drawn
// on one line with the given alignment (by default at the left, centred vertically) shows whole
// inside `box`. Only where that face fits at no size are the installed faces made for
// simplified Chinese tried in its place.
QFont FontFittingBox(const QFont& wanted, const QString& text, QSize box,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// Of the wanted face and the installed faces made for simplified Chinese, the one in which `text`
// shows whole at the largest size, no larger than `wanted`: a face with narrower digits keeps a
// long line of numbers larger.
QFont LargestFontFittingBox(const QFont& wanted, const QString& text, QSize box,
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// Whether `text` in `font`, drawn on one line with the given alignment, shows whole inside `box`.
bool TextFitsBox(const QFont& font, const QString& text, QSize box,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace seo
