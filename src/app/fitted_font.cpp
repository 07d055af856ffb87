#include "app/fitted_font.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <QTextLayout>

#include <cmath>

namespace seo {

bool TextFitsBox(const QFont& font, const QString& text, QSize box) {
    // The painter's own layout decides: the line's height counts every face the text falls back
    // to, and its rounding moves the ink by a pixel or two from what the metrics promise.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setNumColumns(static_cast<int>(text.size()));
    layout.endLayout();
    if (line.isValid() && std::ceil(line.naturalTextWidth()) > box.width()) return false;

    const int margin = box.height();
    QImage canvas(box + QSize(2 * margin, 2 * margin), QImage::Format_Alpha8);
    canvas.fill(0);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(margin, margin), box), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
    }
    for (int y = 0; y < canvas.height(); ++y) {
        const bool insideRows = y >= margin && y < margin + box.height();
        const uchar* row = canvas.constScanLine(y);
        for (int x = 0; x < canvas.width(); ++x) {
            if (row[x] != 0 && (!insideRows || x < margin || x >= margin + box.width())) return false;
        }
    }
    return true;
}

QFont FontFittingBox(const QFont& wanted, const QString& text, QSize box) {
    QStringList faces{wanted.family()};
    for (const QString& face : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (!faces.contains(face)) faces.append(face);
    }
    QFont font = wanted;
    for (int pixels = wanted.pixelSize(); pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        for (const QString& face : faces) {
            font.setFamilies({face});
            if (TextFitsBox(font, text, box)) return font;
        }
    }
    return wanted;
}

}  // namespace seo
