#pragma once
// Counts the paints a widget receives, so a test can wait for one.
#include <QEvent>
#include <QObject>
#include <QWidget>

class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};
