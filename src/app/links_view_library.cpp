/*
 * Makes the links page's host widget and fills it through the links-view library's entry, trying
 * the candidate library files in order. LoadLinksView makes the white host first, then EntryOf
 * checks, loads and resolves each file in turn. The first entry found builds the view inside the
 * host. If every file fails, the collected reasons are logged and ShowUnavailable puts a notice in
 * the host, so the caller always gets a host back.
 */
#include "app/links_view_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QWidget>
#include <QtDebug>

#include "app/links_view_entry.h"

namespace seo {
namespace {

QWidget* WhiteHost(QWidget* parent, const QString& viewName, QSize size) {
    auto* host = new QWidget(parent);
    host->setObjectName(viewName + QStringLiteral("Host"));
    QPalette white = host->palette();
    white.setColor(QPalette::Window, Qt::white);
    host->setPalette(white);
    // Without auto-fill the white palette colour would not be painted behind the view or the
    // notice.
    host->setAutoFillBackground(true);
    host->resize(size);
    return host;
}

// The reason it could not be used, or the entry.
LinksViewEntry EntryOf(const QString& file, QString& reason) {
    if (!QFileInfo(file).isFile()) {
        reason = QStringLiteral("not found");
        return nullptr;
    }
    // Never unloaded: the view's code lives in it for the rest of the process.
    QLibrary library(file);
    if (!library.load()) {
        reason = library.errorString();
        return nullptr;
    }
    // A null result means the file loaded but has no entry by that name.
    auto entry = reinterpret_cast<LinksViewEntry>(library.resolve(kLinksViewEntryName));
    if (!entry) reason = QStringLiteral("no entry ") + QLatin1String(kLinksViewEntryName);
    return entry;
}

void ShowUnavailable(QWidget* host, const QString& viewName) {
    auto* notice = new QLabel(QStringLiteral("友情链接页面无法显示：程序的组件 %1 缺失或已损坏，请重新安装本软件。")
                                  .arg(QStringLiteral(SEO_LINKS_VIEW_FILE)),
                              host);
    notice->setObjectName(viewName + QStringLiteral("Unavailable"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    // A 16-pixel margin on every side keeps the wrapped notice off the host's edges; a 400×300
    // host gives a 368×268 label.
    notice->setGeometry(host->rect().adjusted(16, 16, -16, -16));
}

}  // namespace

QStringList LinksViewLibraryFiles() {
    const QDir program(QCoreApplication::applicationDirPath());
    return {QDir::cleanPath(program.filePath(QStringLiteral(SEO_LINKS_VIEW_FROM_PROGRAM "/" SEO_LINKS_VIEW_FILE))),
            program.filePath(QStringLiteral(SEO_LINKS_VIEW_FILE))};
}

QWidget* LoadLinksView(QWidget* parent, const QString& viewName, const QUrl& address, QSize size,
                       const QStringList& libraryFiles) {
    QWidget* host = WhiteHost(parent, viewName, size);
    QStringList reasons;
    for (const QString& file : libraryFiles) {
        QString reason;
        if (const LinksViewEntry entry = EntryOf(file, reason)) {
            entry(host, viewName, address);
            return host;
        }
        // Each failure is kept as "file: reason", so the log names every place tried.
        reasons << file + QStringLiteral(": ") + reason;
    }
    qWarning().noquote() << "The links page cannot be shown; its library did not load:"
                         << reasons.join(QStringLiteral("; "));
    ShowUnavailable(host, viewName);
    return host;
}

}  // namespace seo
