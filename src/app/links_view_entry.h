#pragma once
// The links view lives in a library of its own, which alone links the web engine; the program
// loads it once its window is drawn, so the engine's libraries stay off the start-up path. This
// is the library's one entry, found by name.
#include <QString>
#include <QUrl>

class QWidget;

namespace seo {

// Fills the host with the web view (object name viewName) and returns it; the view starts
// loading the address at once, whether or not its page is showing.
using LinksViewEntry = QWidget* (*)(QWidget* host, const QString& viewName, const QUrl& address);

inline constexpr char kLinksViewEntryName[] = "seo_create_links_view";

}  // namespace seo
