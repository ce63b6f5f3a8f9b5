#include <QTest>

#include "ui/WindowPlacement.h"

using namespace ui;

Q_DECLARE_METATYPE(QRect)

// Where the traffic monitor opens, for screens and main windows of many kinds.
class WindowPlacementTest : public QObject {
    Q_OBJECT

    const QSize monitor{1180, 640};
    const QSize minimum{640, 400};

private slots:
    void besideTheMainWindow_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("mainWindow");
        QTest::addColumn<QRect>("expected");
        // Room on the right at full size: the monitor starts level with the main window's top.
        QTest::newRow("room on the right")
            << QRect(0, 0, 2560, 1400) << QRect(200, 300, 430, 470) << QRect(638, 300, 1180, 640);
        QTest::newRow("main window at the top left")
            << QRect(0, 0, 1920, 1040) << QRect(0, 0, 430, 470) << QRect(438, 0, 1180, 640);
        // Low on the screen: moved up to stay on it, still clear of the main window.
        QTest::newRow("main window low")
            << QRect(0, 0, 1920, 1040) << QRect(0, 560, 430, 470) << QRect(438, 400, 1180, 640);
        // No room on the right: the left.
        QTest::newRow("main window at the right edge")
            << QRect(0, 0, 1920, 1040) << QRect(1490, 100, 430, 470) << QRect(302, 100, 1180, 640);
        // A second screen to the right of the first, with a panel at its top.
        QTest::newRow("second screen with a panel")
            << QRect(1920, 32, 1920, 1048) << QRect(3410, 0, 430, 470)
            << QRect(2222, 32, 1180, 640);
        // Neither side has room at full size: below.
        QTest::newRow("tall narrow screen")
            << QRect(0, 0, 1280, 1400) << QRect(425, 0, 430, 470) << QRect(100, 478, 1180, 640);
        // Full HD with the main window in the middle: narrower, to its right.
        QTest::newRow("full HD, centred")
            << QRect(0, 0, 1920, 1040) << QRect(745, 285, 430, 470) << QRect(1183, 285, 737, 640);
        // Neither side nor below nor above keeps the minimum: full size, covering the least.
        QTest::newRow("small screen, centred")
            << QRect(0, 0, 1366, 728) << QRect(468, 129, 430, 470) << QRect(186, 88, 1180, 640);
        // A screen smaller than the monitor: the monitor shrinks to it.
        QTest::newRow("screen smaller than the monitor")
            << QRect(0, 0, 1024, 600) << QRect(0, 0, 430, 470) << QRect(0, 0, 1024, 600);
    }

    void besideTheMainWindow() {
        QFETCH(QRect, screen);
        QFETCH(QRect, mainWindow);
        QFETCH(QRect, expected);
        const QRect placed = PlaceBeside(mainWindow, monitor, minimum, screen);
        QCOMPARE(placed, expected);
        QVERIFY(screen.contains(placed));
    }

    // Wherever it fits at least at its minimum beside the main window, it does not cover it.
    void neverCoversTheMainWindowWhenThereIsRoom() {
        const QRect screen(0, 0, 1920, 1040);
        for (int x = 0; x + 430 <= 1920; x += 37) {
            for (int y = 0; y + 470 <= 1040; y += 53) {
                const QRect mainWindow(x, y, 430, 470);
                const QRect placed = PlaceBeside(mainWindow, monitor, minimum, screen);
                QVERIFY(screen.contains(placed));
                QVERIFY(placed.width() >= minimum.width());
                QVERIFY(placed.height() >= minimum.height());
                QVERIFY2(!placed.intersects(mainWindow),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }

    void aKeptPlaceIsBroughtBackOnScreen_data() {
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QRect>("expected");
        const QRect inside(100, 50, 900, 500);
        QTest::newRow("on the screen") << inside << inside;
        QTest::newRow("on a screen that is gone")
            << QRect(2500, 50, 900, 500) << QRect(1020, 50, 900, 500);
        QTest::newRow("above and left of it")
            << QRect(-300, -40, 900, 500) << QRect(0, 0, 900, 500);
        QTest::newRow("larger than the screen")
            << QRect(10, 10, 2400, 1200) << QRect(0, 0, 1920, 1040);
    }

    void aKeptPlaceIsBroughtBackOnScreen() {
        QFETCH(QRect, kept);
        QFETCH(QRect, expected);
        QCOMPARE(KeepOnScreen(kept, QRect(0, 0, 1920, 1040)), expected);
    }
};

QTEST_GUILESS_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
