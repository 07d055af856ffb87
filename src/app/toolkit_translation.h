#pragma once
// The toolkit's own texts (file dialogs, message box buttons, the web view's menus) in Chinese,
// like every text of the window, whatever the user's locale.
class QCoreApplication;

namespace seo {

// Loads the toolkit's installed Chinese translations into the application; false when they are
// not installed, and the toolkit's texts stay in English.
bool InstallToolkitTranslation(QCoreApplication& application);

}  // namespace seo
