// The outer place of a top-level window in twips: a stored value kept while its
// pixels stand, the client size for a stored outer size, and the resize once the
// frame is known. The offscreen screen is 800 × 600 pixels; its windows get a frame
// of 2 pixels a side when shown.
#include "platform/AppContext.h"
#include "platform/Twips.h"
#include "widgets/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <optional>

using namespace vlq;

namespace {

// 96 dpi: 15 twips a pixel.
constexpr double kTwipsPerPx = 15;

QSize screenSize()
{
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

} // namespace

class TestWindowPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppContext context;
        context.logicalDpi = 96.0;
        m_context.emplace(context);
    }
    void cleanupTestCase() { m_context.reset(); }

    void keptTwips_data();
    void keptTwips();
    void clientFor_data();
    void clientFor();
    void fitFrame_data();
    void fitFrame();

private:
    std::optional<ScopedAppContext> m_context;
};

void TestWindowPlace::keptTwips_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("px"); // what the window has now
    QTest::addColumn<double>("expected");

    // 5000 twips are 333.3 pixels: the window shows 333, which read back are 4995.
    QTest::newRow("pixels as the stored value gave them") << 5000.0 << 333 << 5000.0;
    QTest::newRow("moved one pixel on") << 5000.0 << 334 << 5010.0;
    QTest::newRow("moved one pixel back") << 5000.0 << 332 << 4980.0;
    QTest::newRow("a whole pixel's twips") << 4995.0 << 333 << 4995.0;
    QTest::newRow("zero") << 0.0 << 0 << 0.0;
    QTest::newRow("left of the screen") << -20.0 << -1 << -20.0;
    QTest::newRow("left of the screen, moved") << -20.0 << -3 << -45.0;
    QTest::newRow("a fraction of a pixel stored") << 7.0 << 0 << 7.0;
    QTest::newRow("beyond the pixels' range") << 1e12 << 100 << 1500.0;
}

void TestWindowPlace::keptTwips()
{
    QFETCH(double, stored);
    QFETCH(int, px);
    QFETCH(double, expected);
    QCOMPARE(vlq::keptTwips(stored, px), expected);
    // Read back from what it gives, the value stays: saving twice changes nothing.
    QCOMPARE(vlq::keptTwips(vlq::keptTwips(stored, px), px), expected);
}

void TestWindowPlace::clientFor_data()
{
    QTest::addColumn<bool>("shown");   // the frame is known only on screen
    QTest::addColumn<double>("width"); // outer size, twips
    QTest::addColumn<double>("height");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("expected"); // the outer size it gives, pixels

    const QSize none(0, 0);
    QTest::newRow("shown: the frame comes off")
        << true << 6000.0 << 4500.0 << none << QSize(400, 300);
    QTest::newRow("not shown: no frame known")
        << false << 6000.0 << 4500.0 << none << QSize(400, 300);
    QTest::newRow("wider than the screen")
        << true << 1e6 << 4500.0 << none << QSize(screenSize().width(), 300);
    QTest::newRow("taller than the screen")
        << true << 6000.0 << 1e9 << none << QSize(400, screenSize().height());
    QTest::newRow("below the minimum")
        << true << 300.0 << 300.0 << QSize(120, 80) << QSize(124, 84);
    QTest::newRow("one side below the minimum")
        << true << 6000.0 << 300.0 << QSize(120, 80) << QSize(400, 84);
    QTest::newRow("zero") << true << 0.0 << 0.0 << QSize(1, 1) << QSize(5, 5);
    QTest::newRow("negative") << true << -6000.0 << -4500.0 << QSize(50, 40) << QSize(54, 44);
}

void TestWindowPlace::clientFor()
{
    QFETCH(bool, shown);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QSize, minimum);
    QFETCH(QSize, expected);

    QWidget window;
    window.setMinimumSize(minimum);
    window.resize(200, 100);
    if (shown) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.frameGeometry().size() != window.size());
    }
    const QSize frame = window.frameGeometry().size() - window.size();
    const QSize client = vlq::clientFor(window, width, height);
    QCOMPARE(client + frame, expected);
    // What the window then has reads back as the outer size asked for, where it fits.
    if (shown) {
        window.resize(client);
        QTRY_COMPARE(window.frameGeometry().size(), expected);
        if (expected == QSize(400, 300)) {
            QCOMPARE(vlq::keptTwips(width, window.frameGeometry().width()), width);
            QCOMPARE(vlq::keptTwips(height, window.frameGeometry().height()), height);
        }
    }
}

void TestWindowPlace::fitFrame_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("framed"); // false: on screen, its frame not yet known
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<QSize>("outer"); // frame geometry afterwards, pixels

    QTest::newRow("not shown: waits for the frame") << false << true << false << QSize(200, 100);
    QTest::newRow("shown, no frame yet: waits") << true << false << false << QSize(200, 100);
    QTest::newRow("shown: outer size as stored") << true << true << true << QSize(400, 300);
}

void TestWindowPlace::fitFrame()
{
    QFETCH(bool, shown);
    QFETCH(bool, framed);
    QFETCH(bool, fitted);
    QFETCH(QSize, outer);

    QWidget window;
    // A window without decoration stands for one whose frame the manager has not sent yet.
    if (!framed) window.setWindowFlag(Qt::FramelessWindowHint);
    window.resize(200, 100);
    if (shown && !framed) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.frameGeometry().size(), window.size());
    } else if (shown) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.frameGeometry().size() != window.size());
        // The decoration is the window manager's, not part of the stored size.
        QVERIFY(window.frameGeometry().width() > window.width());
        QVERIFY(window.frameGeometry().height() > window.height());
    }
    QCOMPARE(vlq::fitFrame(window, 400 * kTwipsPerPx, 300 * kTwipsPerPx), fitted);
    if (fitted) {
        QTRY_COMPARE(window.frameGeometry().size(), outer);
    } else {
        QCOMPARE(window.size(), outer);
    }
}

QTEST_MAIN(TestWindowPlace)
#include "tst_window_place.moc"
