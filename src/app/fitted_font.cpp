#include "app/fitted_font.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace seo {
namespace {

// Where the text's ink falls, laid out by the painter as a label lays it out in `box` but not
// clipped by it; relative to the box. The painter's own layout decides, since the line's height
// counts every face the text falls back to and its rounding moves the ink from what the metrics
// promise.
QRect InkInBox(const QFont& font, const QString& text, QSize box, Qt::Alignment alignment) {
    const int margin = box.height();
    QImage canvas(box + QSize(2 * margin, 2 * margin), QImage::Format_Alpha8);
    canvas.fill(0);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(margin, margin), box), static_cast<int>(alignment) | Qt::TextDontClip, text);
    }
    int left = canvas.width(), right = -1, top = canvas.height(), bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const uchar* row = canvas.constScanLine(y);
        for (int x = 0; x < canvas.width(); ++x) {
            if (row[x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(-margin, -margin);
}

bool InkFits(const QRect& ink, QSize box) { return ink.isNull() || QRect(QPoint(0, 0), box).contains(ink); }

// Ink grows with the size about the box's middle row, and about its left edge or its middle:
// the size at which the ink drawn at `pixels` would just fit, give or take the rounding.
int ScaledToFit(const QRect& ink, QSize box, int pixels, Qt::Alignment alignment) {
    const double middle = box.height() / 2.0;
    double scale = 1.0;
    if (alignment & Qt::AlignHCenter) {
        const double centre = box.width() / 2.0;
        if (ink.left() < 0) scale = std::min(scale, centre / (centre - ink.left()));
        if (ink.right() + 1 > box.width()) scale = std::min(scale, centre / (ink.right() + 1 - centre));
    } else if (ink.right() + 1 > box.width()) {
        scale = std::min(scale, box.width() / double(ink.right() + 1));
    }
    if (ink.top() < 0) scale = std::min(scale, middle / (middle - ink.top()));
    if (ink.bottom() + 1 > box.height()) scale = std::min(scale, middle / (ink.bottom() + 1 - middle));
    return static_cast<int>(std::floor(pixels * scale));
}

// A family made for several regions names the region in each face; for simplified Chinese text
// the other regions' faces draw some characters in their own forms.
bool NamedForAnotherRegion(const QString& face) {
    for (const char* region : {" HK", " TC", " TW", " HC", " JP", " KR", " J", " K"}) {
        const QString tag = QLatin1String(region);
        if (face.endsWith(tag) || face.contains(tag + QLatin1Char(' '))) return true;
    }
    return false;
}

// The wanted face first, then the installed proportional faces that cover simplified Chinese,
// those named for another region last.
QStringList CandidateFaces(const QFont& wanted) {
    QStringList faces{wanted.family()};
    QStringList otherRegions;
    for (const QString& face : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        // A CJK face's Latin letters may be of fixed width though the face does not say so.
        if (faces.contains(face) || QFontDatabase::isFixedPitch(face) || face.contains(QLatin1String("Mono"))) continue;
        (NamedForAnotherRegion(face) ? otherRegions : faces).append(face);
    }
    return faces + otherRegions;
}

// Sets the largest size, no larger than the font's own, at which the text fits; false when it
// fits at none.
bool FitSize(QFont& font, const QString& text, QSize box, Qt::Alignment alignment) {
    const int wanted = font.pixelSize();
    const QRect ink = InkInBox(font, text, box, alignment);
    if (InkFits(ink, box)) return true;
    // One drawing tells roughly where to start; the line's rounding may allow a few sizes more.
    for (int pixels = std::min(wanted - 1, ScaledToFit(ink, box, wanted, alignment) + 3); pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (InkFits(InkInBox(font, text, box, alignment), box)) return true;
    }
    font.setPixelSize(wanted);
    return false;
}

}  // namespace

bool TextFitsBox(const QFont& font, const QString& text, QSize box, Qt::Alignment alignment) {
    return InkFits(InkInBox(font, text, box, alignment), box);
}

QFont FontFittingBox(const QFont& wanted, const QString& text, QSize box, Qt::Alignment alignment) {
    for (const QString& face : CandidateFaces(wanted)) {
        QFont font = wanted;
        font.setFamilies({face});
        if (FitSize(font, text, box, alignment)) return font;
    }
    return wanted;
}

QFont LargestFontFittingBox(const QFont& wanted, const QString& text, QSize box, Qt::Alignment alignment) {
    QFont best = wanted;
    bool found = false;
    for (const QString& face : CandidateFaces(wanted)) {
        QFont font = wanted;
        font.setFamilies({face});
        if (!FitSize(font, text, box, alignment)) continue;
        if (!found || font.pixelSize() > best.pixelSize()) best = font;
        found = true;
        if (font.pixelSize() == wanted.pixelSize()) break;
    }
    return best;
}

}  // namespace seo
