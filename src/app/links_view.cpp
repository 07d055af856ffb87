#include "app/links_view_entry.h"

#include <QMessageBox>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <type_traits>

namespace seo {
namespace {

// The engine reports a script error (an uncaught exception, a syntax error, an unhandled
// rejection) as an error message of its own wording, "Uncaught ..."; other error messages are
// the page's own console.error() calls or failed loads, which a browser does not show as
// script errors.
bool IsScriptError(QWebEnginePage::JavaScriptConsoleMessageLevel level, const QString& message) {
    return level == QWebEnginePage::ErrorMessageLevel && message.startsWith(QStringLiteral("Uncaught "));
}

// What a page says stays the page's: every box it causes names the page's address in its title
// and its text, so a page cannot pass its words off as the program's. Long texts are cut short.
QString PageWords(const QString& text) {
    constexpr int kShown = 300;
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("…");
}

// Script errors are shown, as a browser with its error dialogs on would; one box, kept up to
// date, so that a page full of errors does not bury the window. A page's alert is shown the same
// way; it may not ask the user anything (confirm, prompt) nor open a file chooser.
class ReportingPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        if (!IsScriptError(level, message)) return;
        const QString text = QStringLiteral("网页 %1 上的脚本发生错误。\n\n行：%2\n错误：%3\n网址：%4")
                                 .arg(Origin(), QString::number(line), PageWords(message), PageWords(source));
        Show(errorBox_, QStringLiteral("scriptErrorBox"), QStringLiteral("网页脚本错误 - %1").arg(Origin()), text);
    }

    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override {
        const QString origin = securityOrigin.isEmpty() ? Origin() : securityOrigin.toString();
        Show(alertBox_, QStringLiteral("pageAlertBox"), QStringLiteral("网页 %1 的消息").arg(origin),
             QStringLiteral("网页 %1 显示：\n\n%2").arg(origin, PageWords(message)));
    }
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }

private:
    QString Origin() const {
        const QUrl address = url();
        return address.isEmpty() ? QStringLiteral("(未知)") : address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                                                              QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                                                                  .toString();
    }

    void Show(QPointer<QMessageBox>& box, const QString& name, const QString& title, const QString& text) {
        if (!box) {
            box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, Window());
            box->setObjectName(name);
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::NonModal);
            box->show();
        } else {
            box->setWindowTitle(title);
            box->setText(text);
        }
    }

    QWidget* Window() const {
        QWebEngineView* owner = QWebEngineView::forPage(this);
        return owner ? owner->window() : nullptr;
    }

    QPointer<QMessageBox> errorBox_;
    QPointer<QMessageBox> alertBox_;
};

QWidget* CreateLinksView(QWidget* host, const QString& viewName, const QUrl& address) {
    auto* webView = new QWebEngineView(host);
    webView->setObjectName(viewName);
    auto* page = new ReportingPage(webView);
    page->setBackgroundColor(Qt::white);
    webView->setPage(page);
    webView->setZoomFactor(1.0);  // medium text size
    // Fixed sizes, no layout: a layout of a page not yet shown would wait until it is.
    webView->setGeometry(host->rect());
    webView->load(address);
    return webView;
}

}  // namespace
}  // namespace seo

extern "C" Q_DECL_EXPORT QWidget* seo_create_links_view(QWidget* host, const QString& viewName, const QUrl& address) {
    return seo::CreateLinksView(host, viewName, address);
}
static_assert(std::is_same_v<decltype(&seo_create_links_view), seo::LinksViewEntry>);
