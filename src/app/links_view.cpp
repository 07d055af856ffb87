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

// Script errors are shown, as a browser with its error dialogs on would; one box, kept up to
// date, so that a page full of errors does not bury the window.
class ReportingPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        if (!IsScriptError(level, message)) return;
        const QString text = QStringLiteral("此页上的脚本发生错误。\n\n行：%1\n错误：%2\n网址：%3")
                                 .arg(line)
                                 .arg(message, source);
        if (!box_) {
            box_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("脚本错误"), text, QMessageBox::Ok,
                                   Window());
            box_->setObjectName(QStringLiteral("scriptErrorBox"));
            box_->setTextFormat(Qt::PlainText);
            box_->setAttribute(Qt::WA_DeleteOnClose);
            box_->setWindowModality(Qt::NonModal);
            box_->show();
        } else {
            box_->setText(text);
        }
    }

private:
    QWidget* Window() const {
        QWebEngineView* owner = QWebEngineView::forPage(this);
        return owner ? owner->window() : nullptr;
    }

    QPointer<QMessageBox> box_;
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
