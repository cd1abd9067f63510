// Fitting the main window, frame included, to the screen that shows it: moved as little as
// needed, never resized.
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include "app/screen_fit.h"

class ScreenFitTest : public QObject {
    Q_OBJECT

  private slots:
    // Places and sizes relative to the available part of the screen. The position is the frame's;
    // room is kept below it for a title bar of 32 pixels above the client area and borders of 8.
    void movesAsLittleAsNeeded_data() {
        const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::addColumn<QRect>("before");
        QTest::addColumn<QPoint>("after");
        QTest::newRow("fits where it stands") << QRect(a.left() + 100, a.top() + 100, 300, 200)
                                              << QPoint(a.left() + 100, a.top() + 100);
        QTest::newRow("past the right and bottom edges")
            << QRect(a.right() - 50, a.bottom() - 50, 300, 200)
            << QPoint(a.right() + 1 - (8 + 300 + 8), a.bottom() + 1 - (32 + 200 + 8));
        QTest::newRow("past the left and top edges")
            << QRect(a.left() - 100, a.top() - 100, 300, 200) << a.topLeft();
        QTest::newRow("only too low") << QRect(a.left() + 60, a.bottom() - 10, 300, 200)
                                      << QPoint(a.left() + 60, a.bottom() + 1 - (32 + 200 + 8));
        QTest::newRow("exactly fits at the bottom right")
            << QRect(a.right() + 1 - 316, a.bottom() + 1 - 240, 300, 200)
            << QPoint(a.right() + 1 - 316, a.bottom() + 1 - 240);
        QTest::newRow("larger than the screen")
            << QRect(a.left() + 25, a.top() + 183, a.width() + 100, a.height() + 100)
            << a.topLeft();
    }
    void movesAsLittleAsNeeded() {
        QFETCH(QRect, before);
        QFETCH(QPoint, after);
        QWidget window;
        window.resize(before.size());
        window.move(before.topLeft());
        app::KeepOnScreen(window);
        QCOMPARE(window.pos(), after);
        QCOMPARE(window.size(), before.size());
    }
};

QTEST_MAIN(ScreenFitTest)
#include "app_screen_fit_test.moc"
