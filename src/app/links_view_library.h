#pragma once
// Loads the links-view library (links_view_entry.h) and makes the view through it.
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace seo {

// Where the library is looked for, first to last: where the installation puts it, relative to
// the program, then beside the program (the build tree).
QStringList LinksViewLibraryFiles();

// A white host of the given size (object name viewName + "Host") holding the web view made by
// the first of the files that loads. When none does, the host holds a line saying so instead
// (object name viewName + "Unavailable") and the reasons go to the log: the rest of the window
// works without the links page.
QWidget* LoadLinksView(QWidget* parent, const QString& viewName, const QUrl& address, QSize size,
                       const QStringList& libraryFiles = LinksViewLibraryFiles());

}  // namespace seo
