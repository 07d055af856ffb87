// Where the window opens: inside the screen's work area with its title bar, centred where it
// fits. Run on the usual screen and on one shorter than the window.
#include <QScreen>
#include <QTest>

#include <cstdlib>

#include "app/main_window.h"
#include "window/window_description.h"
#include "app_tests.h"

class PlacementTest : public QObject {
    Q_OBJECT

private slots:
    void titleBarOpensInsideTheWorkArea() {
        seo::MainWindow window(seo::WindowSettings{"127.0.0.1:9", "forum.test", "1", "2"});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        const QString where = QStringLiteral("window %1,%2 %3x%4 in %5,%6 %7x%8")
                                  .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                  .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        qInfo("%s", qPrintable(where));
        QVERIFY2(frame.top() >= area.top() && frame.top() < area.bottom(), qPrintable(where));
        QVERIFY2(frame.left() >= area.left() && frame.left() < area.right(), qPrintable(where));
        if (frame.height() <= area.height()) {
            // Centred as a window of the described frame, which is not known before it is shown:
            // as much room above as below, give or take that frame's height.
            const int frameHeight = seo::window::kOuterSize.height - seo::window::kClientSize.height;
            QVERIFY2(std::abs((frame.top() - area.top()) - (area.bottom() - frame.bottom())) <= frameHeight + 1,
                     qPrintable(where));
        } else {
            QVERIFY2(frame.top() == area.top(), qPrintable(where));
        }
    }
};

APP_TEST_SUITE("placement", PlacementTest)

#include "placement_test.moc"
