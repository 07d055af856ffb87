/*
 * Converts between the program's Text and Qt's QString by way of UTF-8 in both directions, and for
 * multi-line boxes also rewrites line breaks, so the box holds LF and the program gets CR LF back.
 */
#include "app/qt_text.h"

#include "encoding/code_page.h"

namespace seo {

QString TextToQString(const Text& text) {
    const Utf8Text utf8 = AnsiToUtf8(text);
    // The explicit size makes QString read exactly that many bytes rather than stopping at a NUL.
    return QString::fromUtf8(utf8.Raw().data(), static_cast<qsizetype>(utf8.Raw().size()));
}

Text QStringToText(const QString& string) {
    const QByteArray utf8 = string.toUtf8();
    return Utf8ToAnsi(Utf8View(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))));
}

QString Utf8ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString TextToMultiLine(const Text& text) {
    QString string = TextToQString(text);
    // CR LF pairs are replaced first, so each becomes one LF and not two after the lone-CR pass:
    // "a\r\nb" ends as "a\nb".
    string.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A lone CR would otherwise vanish into the box; it reads as a line break there.
    string.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return string;
}

Text MultiLineToText(const QString& string) {
    QString withBreaks = string;
    // Paragraph and line separators become LF first, so the last pass turns a break of any of the
    // three kinds into CR LF.
    withBreaks.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    withBreaks.replace(QChar::LineSeparator, QLatin1Char('\n'));
    withBreaks.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QStringToText(withBreaks);
}

}  // namespace seo
