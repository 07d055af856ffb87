#include "app/fitted_text_box.h"

#include <QTextDocument>

#include <memory>

namespace seo {
namespace {

// Smaller than this a CJK character is no longer legible on a screen.
constexpr int kSmallestPixels = 9;

}  // namespace

QFont FontFittingLines(const QFont& wanted, const QTextDocument& document, QSize viewport) {
    const std::unique_ptr<QTextDocument> probe(document.clone());
    probe->setTextWidth(viewport.width());
    QFont font = wanted;
    for (int pixels = wanted.pixelSize(); pixels >= kSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        probe->setDefaultFont(font);
        if (probe->size().height() <= viewport.height()) break;
    }
    return font;
}

}  // namespace seo
