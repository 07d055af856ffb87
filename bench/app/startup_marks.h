#pragma once
// Prints "shown NS" when the first top-level window is exposed and "loaded NS OK" when the
// first web view finishes loading, NS being CLOCK_MONOTONIC nanoseconds (the clock the
// benchmark script reads before starting the process). Knows the view by its class name only,
// so a probe that includes it links no web engine of its own.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace startup_marks {

inline long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

class Marks final : public QObject {
    Q_OBJECT

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The view may be made with its window or later (the program makes it after the first
        // paint): look for it on the next turn of the loop after each new child, long before
        // any load can finish.
        if (!connected_ && !lookPending_ &&
            (event->type() == QEvent::ChildAdded || (event->type() == QEvent::Show && watched->isWidgetType()))) {
            lookPending_ = true;
            QMetaObject::invokeMethod(this, [this] { ConnectToView(); }, Qt::QueuedConnection);
        }
        if (!shown_ && event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow*>(watched)->isExposed()) {
            shown_ = true;
            std::printf("shown %lld\n", Now());
            std::fflush(stdout);
        }
        return false;
    }

private:
    void ConnectToView() {
        lookPending_ = false;
        if (connected_) return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            QWidget* view = window->inherits("QWebEngineView") ? window : nullptr;
            for (QWidget* child : window->findChildren<QWidget*>()) {
                if (!view && child->inherits("QWebEngineView")) view = child;
            }
            if (!view) continue;
            connected_ = connect(view, SIGNAL(loadFinished(bool)), this, SLOT(OnLoadFinished(bool)));
            return;
        }
    }

private slots:
    void OnLoadFinished(bool ok) {
        if (loaded_) return;
        loaded_ = true;
        std::printf("loaded %lld %d\n", Now(), ok ? 1 : 0);
        std::fflush(stdout);
    }

private:
    bool lookPending_ = false;
    bool connected_ = false;
    bool shown_ = false;
    bool loaded_ = false;
};

inline void Install() { QCoreApplication::instance()->installEventFilter(new Marks); }

}  // namespace startup_marks
