#include "app/window_icon.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include "app/window_icon_data.h"

namespace seo {

QIcon ProgramIcon() {
    QIcon icon;
    struct Png {
        const unsigned char* data;
        std::size_t size;
    };
    for (const Png& png : {Png{kIcon32Png, kIcon32PngSize}, Png{kIcon48Png, kIcon48PngSize},
                           Png{kIcon256Png, kIcon256PngSize}}) {
        QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char*>(png.data), static_cast<qsizetype>(png.size));
        QBuffer buffer(&bytes);
        // Read as what it is: left to detect the format, the reader loads every image plugin
        // installed to ask it, on the way to the first window.
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace seo
