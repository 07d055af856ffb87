#pragma once
// Where text lands on screen, read from pixels: what a label draws outside its box is cut off.
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRect>

// The bounding box of the pixels darker than `lightness`.
inline QRect InkOf(const QImage& image, int lightness = 160) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).lightness() < lightness) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Where the text of a single-line label lands (its pixels darker than `lightness`), drawn as the
// label draws it but on a canvas larger than the box, relative to the box.
inline QRect InkOfLabelText(const QLabel& label, int lightness = 160) {
    const int margin = 64;
    QImage canvas(label.size() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(label.font());
        painter.setPen(Qt::black);
        // Laid out as in the box, but not clipped by it.
        painter.drawText(QRect(QPoint(margin, margin), label.size()),
                         static_cast<int>(label.alignment()) | Qt::TextDontClip, label.text());
    }
    return InkOf(canvas, lightness).translated(-margin, -margin);
}
