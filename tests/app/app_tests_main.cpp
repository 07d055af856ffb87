/*
 * Holds the registries that the suite and child macros fill during static initialisation, then
 * dispatches on the command line. With --child MODE, a registered function runs as the whole
 * process. Otherwise the first argument picks a suite, which QtTest runs with the remaining
 * arguments. RunChild starts this same executable in child mode and collects its exit code and
 * standard output.
 */
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <map>
#include <string>

#include "app/toolkit_translation.h"
#include "app_tests.h"

namespace {

// Function-local statics guarantee the map is built before the first registration, whatever order
// other files' static initialisers run in.
std::map<std::string, std::function<std::unique_ptr<QObject>()>>& Suites() {
    static std::map<std::string, std::function<std::unique_ptr<QObject>()>> suites;
    return suites;
}

std::map<std::string, std::function<int()>>& Children() {
    static std::map<std::string, std::function<int()>> children;
    return children;
}

}  // namespace

// Returns false when the name is already taken; the first registration wins.
bool RegisterSuite(const char* name, std::function<std::unique_ptr<QObject>()> create) {
    return Suites().emplace(name, std::move(create)).second;
}

bool RegisterChild(const char* mode, std::function<int()> run) {
    return Children().emplace(mode, std::move(run)).second;
}

ChildResult RunChild(const QString& mode, int timeoutMs) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    ChildResult result;
    // A child that never starts is reported as not finished, with exit code 0 and no output.
    if (!child.waitForStarted(timeoutMs)) return result;
    result.finished = child.waitForFinished(timeoutMs);
    if (!result.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    result.exitCode = child.exitCode();
    result.output = child.readAllStandardOutput();
    return result;
}

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // As the program does at start-up.
    seo::InstallToolkitTranslation(application);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("--child")) {
        const auto child = Children().find(arguments[2].toStdString());
        // An unknown child mode exits with 2, the same code as a usage error.
        return child == Children().end() ? 2 : child->second();
    }
    const auto suite = arguments.size() >= 2 ? Suites().find(arguments[1].toStdString()) : Suites().end();
    if (suite == Suites().end()) {
        std::fprintf(stderr, "usage: %s SUITE [QtTest options]; suites:", argv[0]);
        for (const auto& [name, create] : Suites()) std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    QStringList testArguments = arguments;
    // Drops the suite name so that QtTest sees the program name followed only by its own options.
    testArguments.removeAt(1);
    std::unique_ptr<QObject> tests = suite->second();
    return QTest::qExec(tests.get(), testArguments);
}
