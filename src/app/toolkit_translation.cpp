/*
 * Loads the toolkit's Chinese (China) catalogues from the installed translations folder, each into
 * its own translator that the application owns.
 */
#include "app/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace seo {

bool InstallToolkitTranslation(QCoreApplication& application) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool installed = false;
    for (const char* catalogue : {"qtbase", "qtwebengine"}) {
        auto* translator = new QTranslator(&application);
        // Each file is looked up by catalogue name, "_" and the locale's name. A translator that
        // fails to load or install is deleted; true means at least one catalogue took.
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            installed = true;
        } else {
            delete translator;
        }
    }
    return installed;
}

}  // namespace seo
