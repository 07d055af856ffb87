#pragma once
// One test program for the window: `app_tests SUITE [QtTest options]` runs one suite;
// `app_tests --child MODE` is a child process that a suite starts when the process itself must
// end (fatal errors) or never return (the endless wait).
#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>

#include "app/control_name.h"

bool RegisterSuite(const char* name, std::function<std::unique_ptr<QObject>()> create);
bool RegisterChild(const char* mode, std::function<int()> run);

#define APP_TEST_SUITE(name, Class) \
    static const bool registered##Class = RegisterSuite(name, [] { return std::unique_ptr<QObject>(new Class); });

#define APP_TEST_CHILD(mode, function) static const bool registered##function = RegisterChild(mode, function);

struct ChildResult {
    bool finished = false;
    int exitCode = 0;
    QByteArray output;
};

// Runs this program as `--child MODE` and waits (loosely) for it to end; a child that does not
// end in time is killed.
ChildResult RunChild(const QString& mode, int timeoutMs = 60000);

// The window description's names (generation/control_names.h).
namespace control = seo::control;

// A control of the window by its object name; null when there is none of that kind.
template <typename Control>
Control* FindControl(const QObject& window, std::string_view name) {
    return window.findChild<Control*>(seo::ControlName(name));
}

// The file a screenshot is saved to, in the test's working folder: "screenshot-WHAT.png", or
// "screenshot-WHAT-zh_CN.png" when the test runs under a Chinese locale.
inline QString ScreenshotFile(const QString& what) {
    const bool chinese = QLocale::system().language() == QLocale::Chinese;
    return QStringLiteral("screenshot-") + what + (chinese ? QStringLiteral("-zh_CN") : QString()) +
           QStringLiteral(".png");
}
