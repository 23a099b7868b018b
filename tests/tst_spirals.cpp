// The spirals and circles without a window: the drawing routines draw into a
// recorder, paced by the coroutine host in simulated time.
#include "TestSupport.h"

#include "app/core/SetCore.h"
#include "display/logic/BackingImage.h"
#include "display/logic/Spirals.h"
#include "platform/Coro.h"
#include "platform/TextRules.h"

#include <QPainter>
#include <QTest>

#include <cmath>

using namespace vlq;

namespace {

// Runs the drawing loop in simulated time and checks the shape, colours, pace and stopping of what
// it draws, the timer behaviour of the coroutine host, and the image that collects strokes.
// DrawFixture fills G and the display state, start() draws up to the first yield, and
// sim->advance() lets the host resume the loop batch by batch. The strokes land in a Recorder with
// their time, and the tests cut that record into spirals or rings. A running loop must be stopped
// and drained before the objects it uses go away. The tests of BackingImage need no loop and
// compare pixels instead.
struct Call
{
    bool isLine = true;
    QPointF from, to; // a circle: from is the centre
    double radius = 0;
    long long color = 0;
    int width = 0;
    double at = 0; // simulated time of the batch that drew it
};

// Takes the place of the window as the surface the loop draws on. Strokes of one batch share the
// same time, so differences in "at" come in steps of batches and not of single yields.
struct Recorder final : DrawingSurface
{
    QList<Call> calls;
    void line(QPointF from, QPointF to, long long color, int widthPx) override
    {
        calls.append({true, from, to, 0, color, widthPx, runtime().now()});
    }
    void circle(QPointF centre, double radius, long long color, int widthPx) override
    {
        calls.append({false, centre, {}, radius, color, widthPx, runtime().now()});
    }
};

// The red byte is the lowest one and green the next, so a green value shifted right by 8 can be
// compared with a red one. The gradation test relies on this.
constexpr long long kRed = 0x0000FF;
constexpr long long kGreen = 0x00FF00;

class DrawFixture
{
public:
    // A client area of the given size in twips, as the window's layout computes it.
    DrawFixture(const QString &kind, const QString &gradation, const QString &step,
                double width = 4000, double height = 3000)
    {
        // Runs after the members are built, so the sandbox is in place when the settings in G are
        // written. They are strings, as the drawing code reads them.
        G.DISC_KIND = kind;
        G.SPIRAL_GRADATION = gradation;
        G.GRADATION_STEP = step;
        state.SPIRAL_COLOR1 = kRed;
        state.SPIRAL_COLOR2 = kGreen;
        state.CENTER_X = roundHalfEven(width / 2);
        state.CENTER_Y = roundHalfEven(height / 2);
        const double m = std::min(width, height);
        // Spirals measure the shorter side in twips, circles count one ring per 100 twips. For
        // 4000 x 3000 this gives an extent of 3000 for kind 0 and 30 for the other kind.
        state.SPIRAL_EXTENT = kind == QStringLiteral("0") ? m : m / 100;
    }
    // The stop flag comes first, since drain() lets the loop run to its end and an unstopped loop
    // has none. This happens while state, recorder and spirals still exist, because the coroutine
    // holds references to them.
    ~DrawFixture()
    {
        state.STOP_FLAG = 1;
        host.drain();
    }

    // The drawing start of the window's Timer2.
    Task start()
    {
        // The flag is 1 for as long as the loop runs, so the tests read it to see whether the loop
        // has returned. A call to start() comes back at the first yield, with the first stroke
        // already drawn.
        state.DRAW_BUSY = 1;
        co_await spirals.VLQ_DSP();
        state.DRAW_BUSY = 0;
    }

    QList<Call> lines() const
    {
        QList<Call> out;
        for (const Call &c : rec.calls)
            if (c.isLine) out << c;
        return out;
    }

    // The spirals drawn so far, split where a segment heads right from the start point.
    QList<QList<Call>> spiralsFrom(QPointF start) const
    {
        QList<QList<Call>> out;
        for (const Call &c : lines()) {
            // Starting at the point is not enough, as a later segment might begin there too; the
            // first segment also keeps its y exactly, because its heading is 0. Strokes before the
            // first such segment are dropped, and the last spiral of the result may be unfinished.
            if (c.from == start && c.to.y() == start.y()) out.append(QList<Call>());
            if (!out.isEmpty()) out.last() << c;
        }
        return out;
    }

    // The order of the members matters: the host needs the simulation in sb, and the spirals keep
    // references to state, recorder and host. They are destroyed in reverse, so nothing outlives
    // what it refers to.
    test::Sandbox sb;
    Recorder rec;
    CoroutineHost host{*sb.sim};
    DisplayState state;
    Spirals spirals{state, rec, host};
};

double length(const Call &c)
{
    return std::hypot(c.to.x() - c.from.x(), c.to.y() - c.from.y());
}

// The heading in degrees from 0 up to 360. As y grows downwards the angle runs clockwise: right is
// 0, straight down 90, and straight up comes from atan2 as -90 and is returned as 270.
double direction(const Call &c)
{
    const double deg = std::atan2(c.to.y() - c.from.y(), c.to.x() - c.from.x()) * 180 / M_PI;
    return deg < 0 ? deg + 360 : deg;
}

} // namespace

class tst_Spirals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dueTimerNotHeldByABatch();
    void batchEndsBeforeATimerFallsDue_data();
    void batchEndsBeforeATimerFallsDue();
    void spiralShape_data();
    void spiralShape();
    void colourOrderFollowsTheCounter();
    void spiralEndsAtANewSize();
    void turns_data();
    void turns();
    void rings_data();
    void rings();
    void gradation_data();
    void gradation();
    void circleDelay_data();
    void circleDelay();
    void tinyAreaDrawsNothing_data();
    void tinyAreaDrawsNothing();
    void stopMidDrawing_data();
    void stopMidDrawing();
    void paceIsFixed();
    void flashLimitHoldsColourSwaps_data();
    void flashLimitHoldsColourSwaps();
    void backingImageKeepsTheOrder_data();
    void backingImageKeepsTheOrder();
    void dirtyRegionCoversEveryChangedPixel_data();
    void dirtyRegionCoversEveryChangedPixel();
};

void tst_Spirals::dueTimerNotHeldByABatch()
{
    // Drawing that takes long per yield lets a timer that fell due go first.
    test::Sandbox sb;
    CoroutineHost host{*sb.sim};
    bool stop = false;
    int yields = 0;
    // The lambda stays in a named variable because the coroutine reads its captures through the
    // lambda object for as long as it runs. A temporary would be gone after the first yield.
    auto loop = [&]() -> Task {
        while (!stop) {
            // At the normal pace a yield stands for 0.1 ms, as ten seconds have 100,000 of them,
            // so this loop takes five times what it is given.
            sb.sim->spend(0.5); // a slow machine's segment
            ++yields;
            co_await host.nextSlice();
        }
    };
    loop();
    double firedAt = -1;
    VbTimer item([&] { firedAt = sb.sim->simTime(); }, sb.sim.get());
    item.setInterval(30);
    item.setEnabled(true);
    // Covers the tick due at 30 ms and stops before the next at 60 ms, so firedAt holds the first
    // tick. If none came it would still be -1 and fail the range check.
    sb.sim->advance(40);
    QVERIFY(yields > 0);
    QVERIFY2(firedAt >= 30 && firedAt <= 31, qPrintable(QString::number(firedAt)));
    // The loop refers to local variables of this function, so it has to finish before they go out
    // of scope.
    stop = true;
    host.drain();
}

void tst_Spirals::batchEndsBeforeATimerFallsDue_data()
{
    QTest::addColumn<QList<double>>("sliceMs"); // what the slices take, in turn
    QTest::addColumn<bool>("keepsPace");
    QTest::newRow("slow slices") << QList<double>{0.3} << false;
    QTest::newRow("slices longer than the time left") << QList<double>{0.7} << false;
    // Three quick slices and a long one take 0.48 ms together, 0.12 ms on average. The average is
    // close to the pace, but the single long slice can still run into a tick.
    QTest::newRow("now and then a long one") << QList<double>{0.01, 0.01, 0.01, 0.45} << false;
    QTest::newRow("quick slices") << QList<double>{0.03} << true;
}

void tst_Spirals::batchEndsBeforeATimerFallsDue()
{
    // A slice that would still run when a timer falls due is not begun: the timer
    // ticks on time, and the slices left over follow in the next batches.
    QFETCH(QList<double>, sliceMs);
    QFETCH(bool, keepsPace);
    test::Sandbox sb;
    CoroutineHost host{*sb.sim};
    bool stop = false;
    long long yields = 0;
    auto loop = [&]() -> Task {
        while (!stop) {
            // Goes round the list: with four entries, yield 4 uses entry 0 again.
            sb.sim->spend(sliceMs.at(qsizetype(yields % sliceMs.size())));
            ++yields;
            co_await host.nextSlice();
        }
    };
    loop();
    QList<double> late;
    // simTime() includes the time the slices have used up, whereas now() is the moment the tick
    // was due. The difference is how long a slice held the tick back.
    VbTimer item([&] { late << sb.sim->simTime() - sb.sim->now(); }, sb.sim.get());
    item.setInterval(30);
    item.setEnabled(true);
    sb.sim->advance(1000);
    // Timers on time must not be bought by starving the drawing, so a minimum of slices has to get
    // through as well.
    QVERIFY(yields > 100);
    // 1000 / 30 is 33.3, so the ticks fall at 30, 60 and so on up to 990 ms. A missed or merged
    // tick would change the count.
    QCOMPARE(late.size(), 33);
    for (double l : late)
        QVERIFY2(l == 0, qPrintable(QStringLiteral("a tick %1 ms late").arg(l)));
    // Under a slice's time per yield the pace holds: the yields of 1 s, within a frame.
    if (keepsPace)
        QVERIFY2(std::abs(double(yields) - 1000 / kYieldSliceMs) <= kFrameMs / kYieldSliceMs,
                 qPrintable(QString::number(yields)));
    stop = true;
    host.drain();
}

void tst_Spirals::spiralShape_data()
{
    QTest::addColumn<QString>("gradation");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("last");
    QTest::newRow("outward from the centre") << "0" << QPointF(2000, 1500) << 1.0 << 10.0 << 2991.0;
    // The start (500, 0) is the corner of the 3000 twip square around the centre: 2000 - 1500 and
    // 1500 - 1500. The lengths run 3000, 2990 and so on down to 10, again 300 segments.
    QTest::newRow("inward from the corner") << "1" << QPointF(500, 0) << 3000.0 << -10.0 << 10.0;
}

void tst_Spirals::spiralShape()
{
    QFETCH(QString, gradation);
    QFETCH(QPointF, start);
    QFETCH(double, first);
    QFETCH(double, step);
    QFETCH(double, last);
    DrawFixture d(QStringLiteral("0"), gradation, QStringLiteral("10"));
    QCOMPARE(d.state.SPIRAL_EXTENT, 3000.0);
    d.start();
    // 100 ms are about 1000 yields and a spiral takes 301, so the first spiral is complete when it
    // is examined.
    d.sb.sim->advance(100);
    const auto spirals = d.spiralsFrom(start);
    QVERIFY(spirals.size() >= 2);
    const QList<Call> &s = spirals.first();
    // Outward, the lengths are 1, 11, 21 up to 1 + 10 * 299 = 2991; the next one, 3001, would pass
    // the extent of 3000.
    QCOMPARE(s.size(), 300);
    QCOMPARE(s.first().to, start + QPointF(first, 0)); // heading right
    for (int i = 0; i < s.size(); ++i) {
        const Call &c = s.at(i);
        QCOMPARE(c.width, 1);
        QVERIFY2(std::abs(length(c) - (first + step * i)) < 0.01,
                 qPrintable(QStringLiteral("segment %1 is %2 long").arg(i).arg(length(c))));
        if (i > 0) {
            // Drawn on from the end of the last one.
            QCOMPARE(c.from.x(), s.at(i - 1).to.x());
            QCOMPARE(c.from.y(), s.at(i - 1).to.y());
            // 89 degrees clockwise on a screen whose y grows downwards.
            const double turn = std::fmod(direction(c) - direction(s.at(i - 1)) + 360, 360);
            QVERIFY2(std::abs(turn - 89) < 0.01, qPrintable(QString::number(turn)));
        }
    }
    QVERIFY(std::abs(length(s.last()) - last) < 0.01);
}

void tst_Spirals::colourOrderFollowsTheCounter()
{
    DrawFixture d(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10"));
    d.start();
    d.sb.sim->advance(100);
    const auto spirals = d.spiralsFrom(QPointF(2000, 1500));
    QVERIFY(spirals.size() >= 3);
    // Pass 1 (odd) begins with the second colour, pass 2 with the first, and so on;
    // within a spiral the colours alternate.
    for (int p = 0; p < 3; ++p) {
        // Index p is pass p + 1, so p = 0 is the odd pass 1 and begins with green.
        const long long firstColour = (p + 1) % 2 == 0 ? kRed : kGreen;
        const long long other = firstColour == kRed ? kGreen : kRed;
        for (int i = 0; i < 4; ++i)
            QCOMPARE(spirals.at(p).at(i).color, i % 2 == 0 ? firstColour : other);
    }
}

void tst_Spirals::spiralEndsAtANewSize()
{
    DrawFixture d(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10"));
    d.start();
    d.sb.sim->advance(17); // 171 segments, the last 1701 twips long
    // A resize makes the area smaller: the spiral ends before its next segment.
    d.state.SPIRAL_EXTENT = 1000;
    // Two more frames bring about 340 yields, enough to finish the second spiral with its 100
    // segments and begin the third. That makes the second one's length final.
    d.sb.sim->advance(34);
    const auto spirals = d.spiralsFrom(QPointF(2000, 1500));
    QVERIFY(spirals.size() >= 3);
    // The next segment would have been 1711 long. With the extent now 1000 the spiral ends there,
    // though it had begun under the old size.
    QCOMPARE(spirals.at(0).size(), 171);
    QCOMPARE(spirals.at(1).size(), 100); // 1 ... 991
}

void tst_Spirals::turns_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("heading");
    QTest::newRow("four turns") << 0.0 << 4 << 356.0;
    // 5 * 89 = 445, less a full circle 85.
    QTest::newRow("five turns wrap") << 0.0 << 5 << 85.0;
    QTest::newRow("fraction kept") << 359.5 << 1 << 88.5;
    // 271 + 89 is exactly 360, which has to become 0; a heading left at 360 would fail.
    QTest::newRow("exactly a full circle") << 271.0 << 1 << 0.0;
}

void tst_Spirals::turns()
{
    QFETCH(double, from);
    QFETCH(int, count);
    QFETCH(double, heading);
    DrawFixture d(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10"));
    // The heading is set and turned by direct calls, so the loop is not started in this test.
    d.spirals.SET_HEADING(from);
    for (int i = 0; i < count; ++i)
        d.spirals.TURN(89);
    QCOMPARE(d.state.HEADING, heading);
}

void tst_Spirals::rings_data()
{
    QTest::addColumn<QString>("gradation");
    QTest::addColumn<int>("index"); // position in the order of drawing, from 0
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("width");
    QTest::addColumn<long long>("color");
    // 4000 x 3000 twips: 30 rings, then ring 0; the colour phase flips with each round.
    QTest::newRow("growing: ring 1") << "2" << 0 << 71.0 << 1 << kGreen;
    QTest::newRow("growing: ring 2") << "2" << 1 << 141.0 << 1 << kRed;
    // In a growing ring z the radius is 70 * z + 1 and the width 1 + z / 10 rounded half to even.
    // Ring 5 has radius 351 and 1.5 rounds to 2; ring 15 in the next row has 2.5, which also
    // rounds to 2.
    QTest::newRow("growing: ring 5, 1.5 rounds up") << "2" << 4 << 351.0 << 2 << kGreen;
    QTest::newRow("growing: ring 15, 2.5 rounds down") << "2" << 14 << 1051.0 << 2 << kGreen;
    QTest::newRow("growing: ring 25, 3.5 rounds up") << "2" << 24 << 1751.0 << 4 << kGreen;
    QTest::newRow("growing: ring 30") << "2" << 29 << 2101.0 << 4 << kRed;
    QTest::newRow("growing: ring 0") << "2" << 30 << 1.0 << 1 << kGreen;
    // A round has 31 rings, an odd number, so ring 1 comes back at index 31 in the other colour.
    // Counted in drawing order, green and red simply alternate.
    QTest::newRow("growing: ring 1, second round") << "2" << 31 << 71.0 << 1 << kRed;
    // Shrinking rings mirror the growing ones: the radius is 2101 - 70 * z, so ring 1 has 2031,
    // ring 30 has 1, and ring 0, drawn last, is the largest with 2101.
    QTest::newRow("shrinking: ring 1") << "1" << 0 << 2031.0 << 4 << kGreen;
    QTest::newRow("shrinking: ring 30") << "1" << 29 << 1.0 << 1 << kRed;
    QTest::newRow("shrinking: ring 0") << "1" << 30 << 2101.0 << 4 << kGreen;
    // Index 2 is ring 3, an odd one, with radius 70 * 3 + 1 = 211. Index 3 is ring 4, which
    // follows the shrinking rule: 2101 - 280 = 1821.
    QTest::newRow("both ways: odd ring grows") << "0" << 2 << 211.0 << 1 << kGreen;
    QTest::newRow("both ways: even ring shrinks") << "0" << 3 << 1821.0 << 4 << kRed;
    QTest::newRow("other mode: a point") << "3" << 5 << 1.0 << 1 << kRed;
}

void tst_Spirals::rings()
{
    QFETCH(QString, gradation);
    QFETCH(int, index);
    QFETCH(double, radius);
    QFETCH(int, width);
    QFETCH(long long, color);
    DrawFixture d(QStringLiteral("1"), gradation, QStringLiteral("255"));
    QCOMPARE(d.state.SPIRAL_EXTENT, 30.0);
    d.start();
    // About 200 yields make well over 32 rings, the most that the table asks for.
    d.sb.sim->advance(20); // two yields per ring
    QVERIFY(d.rec.calls.size() > index);
    const Call &c = d.rec.calls.at(index);
    QVERIFY(!c.isLine);
    QCOMPARE(c.from, QPointF(2000, 1500));
    QCOMPARE(c.radius, radius);
    QCOMPARE(c.width, width);
    QCOMPARE(c.color, color);
}

void tst_Spirals::gradation_data()
{
    QTest::addColumn<QString>("gradation");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QList<int>>("levels"); // the red byte of colour A, the green of B, per pass
    // The level starts at 255, and one that falls to 0 or below starts again there. With a step of
    // 255 it drops to 0 each time, so the passes all show the full colours.
    QTest::newRow("darkening by 255: always the full colours")
        << "1"
        << "255" << QList<int>{255, 255, 255, 255};
    // 255, 155, 55; the next would be -45, so the fourth pass is back at 255.
    QTest::newRow("darkening by 100") << "1"
                                      << "100" << QList<int>{255, 155, 55, 255, 155, 55};
    // The step is added before the first pass, and a level that reaches 255 goes back to 0. With a
    // step of 255 this happens in each pass.
    QTest::newRow("brightening by 255: always black") << "2"
                                                      << "255" << QList<int>{0, 0, 0, 0};
    // 100, 200, then 300, which is too much and becomes 0.
    QTest::newRow("brightening by 100") << "2"
                                        << "100" << QList<int>{100, 200, 0, 100, 200, 0};
}

void tst_Spirals::gradation()
{
    QFETCH(QString, gradation);
    QFETCH(QString, step);
    QFETCH(QList<int>, levels);
    DrawFixture d(QStringLiteral("0"), gradation, step);
    d.start();
    // 2500 yields are about eight spirals, two more than the longest list of levels needs.
    d.sb.sim->advance(250);
    const QPointF start = gradation == QStringLiteral("1") ? QPointF(500, 0) : QPointF(2000, 1500);
    const auto spirals = d.spiralsFrom(start);
    QVERIFY(spirals.size() >= levels.size());
    QList<int> seen;
    for (int p = 0; p < levels.size(); ++p) {
        // Pass p + 1: odd passes draw B first, even ones A.
        const bool odd = (p + 1) % 2 == 1;
        // Colour A is second in an odd pass and first in an even one, so the index swaps with the
        // pass.
        const long long a = spirals.at(p).at(odd ? 1 : 0).color;
        const long long b = spirals.at(p).at(odd ? 0 : 1).color;
        // Colour A may have nothing but its red byte set. The shift below relies on this, and a
        // stray bit in either colour would break the equality.
        QCOMPARE(a & ~0xffLL, 0LL);
        QCOMPARE(b >> 8, a); // green B moves in step with red A
        seen << int(a);
    }
    QCOMPARE(seen, levels);
}

void tst_Spirals::circleDelay_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("yieldsPerRing");
    QTest::newRow("above 255: no delay") << "300" << 1;
    QTest::newRow("255: one pass") << "255" << 2;
    // The waiting passes follow (255 - step) * 100 + 1: 101 for 254, 25501 for 0, 1 for 255 and
    // none for 300. The ring's own yield makes 102 of the 101.
    QTest::newRow("254: 101 passes") << "254" << 102;
    QTest::newRow("blank reads as 0: 25501 passes") << "" << 25502;
}

void tst_Spirals::circleDelay()
{
    QFETCH(QString, step);
    QFETCH(int, yieldsPerRing);
    DrawFixture d(QStringLiteral("1"), QStringLiteral("2"), step);
    d.start();
    d.sb.sim->advance(5000);
    const long long yields = d.host.slicesTaken();
    // 5000 ms at 0.1 ms a yield. The tolerance of 200 is a little over one frame's 170 yields, as
    // the last batch may not have run yet.
    QVERIFY(std::abs(yields - 50000) <= 200);
    // The first ring comes at once, then one for every yieldsPerRing yields.
    const long long expected = 1 + yields / yieldsPerRing;
    QVERIFY2(
        std::abs(d.rec.calls.size() - expected) <= 1,
        qPrintable(QStringLiteral("%1 rings, %2 expected").arg(d.rec.calls.size()).arg(expected)));
}

void tst_Spirals::tinyAreaDrawsNothing_data()
{
    QTest::addColumn<QString>("gradation");
    QTest::addColumn<double>("side");
    // Outward, the first segment would be 1 twip long and so already reach the extent of 1.
    QTest::newRow("outward, extent 1") << "0" << 1.0;
    QTest::newRow("inward, extent 1") << "1" << 1.0;
    QTest::newRow("outward, extent 0") << "2" << 0.0;
}

void tst_Spirals::tinyAreaDrawsNothing()
{
    QFETCH(QString, gradation);
    QFETCH(double, side);
    DrawFixture d(QStringLiteral("0"), gradation, QStringLiteral("10"), side, side);
    d.start();
    d.sb.sim->advance(100);
    QVERIFY(d.rec.calls.isEmpty());
    // The time is worth some 1000 yields, and 800 leaves room for a frame not yet run. A pass that
    // draws nothing must still yield, or the loop would hold the program forever.
    QVERIFY(d.host.slicesTaken() >= 800); // it keeps passing, one yield a pass
    QCOMPARE(d.state.DRAW_BUSY, 1);
    d.state.STOP_FLAG = 1;
    // Lets the waiting loop go on without moving the simulated time, so that it sees the flag and
    // returns.
    d.host.kick();
    d.sb.sim->runPending();
    QCOMPARE(d.state.DRAW_BUSY, 0);
}

void tst_Spirals::stopMidDrawing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("drawnBeforeStop");
    // After the first frame (170 yields): the first spiral is half drawn; the first
    // circle is waiting out its delay of 25501 yields.
    QTest::newRow("in a spiral") << "0"
                                 << "10" << 171;
    QTest::newRow("in a circle's delay") << "1"
                                         << "0" << 1;
}

void tst_Spirals::stopMidDrawing()
{
    QFETCH(QString, kind);
    QFETCH(QString, step);
    QFETCH(int, drawnBeforeStop);
    DrawFixture d(kind, QStringLiteral("0"), step);
    d.start();
    // 25 ms include the frame at 17 ms but not the one at 34. The counts are therefore exact: one
    // stroke drawn in start() and, for the spiral, 170 more in the frame.
    d.sb.sim->advance(25);
    QCOMPARE(d.rec.calls.size(), drawnBeforeStop);
    const auto drawn = d.rec.calls.size();
    const long long yields = d.host.slicesTaken();

    // A tick raises the stop; the loop returns at its next yield, drawing nothing more.
    d.state.STOP_FLAG = 1;
    d.host.kick();
    d.sb.sim->runPending();
    QCOMPARE(d.state.DRAW_BUSY, 0);
    // One more yield and not two: the loop has looked at the flag directly after being resumed.
    QCOMPARE(d.host.slicesTaken(), yields + 1);
    // Time runs on after the stop to show that nothing is left in the host that would draw later.
    d.sb.sim->advance(100);
    QCOMPARE(d.rec.calls.size(), drawn);

    // A restart begins again with pass 1.
    d.state.STOP_FLAG = 0;
    // The flag is lowered first, as the new loop would otherwise end at once. The record is
    // emptied so that its first entry belongs to the restart.
    d.rec.calls.clear();
    d.start();
    QCOMPARE(d.state.DRAW_BUSY, 1);
    // No time has passed since start(), so this also shows that the first stroke does not wait for
    // a frame.
    QVERIFY(!d.rec.calls.isEmpty());
    const Call &first = d.rec.calls.first();
    if (kind == QStringLiteral("0")) {
        QCOMPARE(first.from, QPointF(2000, 1500));
        QCOMPARE(first.to, QPointF(2001, 1500));
        QCOMPARE(first.color, kGreen); // pass 1 is odd
    } else {
        // Ring 1 grows in this mode: 70 * 1 + 1.
        QCOMPARE(first.radius, 71.0);
    }
}

void tst_Spirals::paceIsFixed()
{
    // Ten seconds of spirals are 100,000 yields, whatever the machine.
    DrawFixture d(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10"));
    d.start();
    d.sb.sim->advance(10000);
    const long long yields = d.host.slicesTaken();
    // 10,000 ms at 0.1 ms each. The pace comes from simulated time, so the speed of the machine
    // does not enter into it.
    QVERIFY2(std::abs(yields - 100000) <= 200, qPrintable(QString::number(yields)));
    // 300 segments and the pass's own yield per spiral.
    QVERIFY(std::abs(d.spiralsFrom(QPointF(2000, 1500)).size() - (1 + yields / 301)) <= 1);
}

void tst_Spirals::flashLimitHoldsColourSwaps_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("leastGap");
    QTest::addColumn<double>("mostGap");
    // Without a limit a new colour order comes with every spiral, some 30 ms apart.
    QTest::newRow("no limit") << 0.0 << 17.0 << 51.0;
    // A flash is two swaps of colour, there and back, so 3 a second put the swaps 1000 / (2 * 3) =
    // 166.7 ms apart. The 40 ms on top allow for the running spiral and the frame steps.
    QTest::newRow("3 flashes a second") << 3.0 << 500.0 / 3 << 500.0 / 3 + 40;
}

void tst_Spirals::flashLimitHoldsColourSwaps()
{
    QFETCH(double, rate);
    QFETCH(double, leastGap);
    QFETCH(double, mostGap);
    // Declared before the fixture, so the limit is in force when the fixture is built and ends
    // after it.
    ScopedAppContext limit(test::changedContext([=](AppContext &c) { c.maxFlashRate = rate; }));
    DrawFixture d(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10"));
    d.start();
    d.sb.sim->advance(3000);
    const auto spirals = d.spiralsFrom(QPointF(2000, 1500));
    QVERIFY(spirals.size() >= 10);
    for (int i = 1; i < spirals.size(); ++i) {
        // Consecutive spirals differ in colour even under the limit: the next spiral is held back
        // until a swap is allowed, and the old order is not drawn a second time.
        QVERIFY(spirals.at(i).first().color != spirals.at(i - 1).first().color);
        const double gap = spirals.at(i).first().at - spirals.at(i - 1).first().at;
        QVERIFY2(gap >= leastGap && gap <= mostGap,
                 qPrintable(QStringLiteral("spiral %1 came %2 ms after the last").arg(i).arg(gap)));
    }
}

struct Stroke
{
    bool isCircle;
    QPointF a, b; // a circle: centre and (radius, 0)
    QColor color;
    int width;
};
using Strokes = QList<Stroke>;
// Lets Qt Test keep the list in a data column and fetch it again. The macro has to stand at global
// scope, which is why Stroke is not in the unnamed namespace.
Q_DECLARE_METATYPE(Strokes)

void tst_Spirals::backingImageKeepsTheOrder_data()
{
    QTest::addColumn<Strokes>("strokes");
    Strokes spiral;
    for (int round = 0; round < 4; ++round) {
        QPointF at(40, 30);
        double heading = 0;
        for (int i = 0; i < 30; ++i) {
            const QPointF to = at + QPointF(std::cos(heading), std::sin(heading)) * (1 + 3 * i);
            // Each round repeats the same 30 places, while (i + round) % 2 swaps the colours. Of
            // the 120 strokes just the last 30 can matter, yet they cross one another, so their
            // order still counts.
            spiral << Stroke{false, at, to, (i + round) % 2 ? Qt::red : Qt::green, 1};
            at = to;
            heading += 89 * M_PI / 180;
        }
    }
    QTest::newRow("a spiral over itself, colours swapped") << spiral;
    // The third stroke covers the first exactly and must end up above the blue one, so it cannot
    // simply recolour the first in its old place. The fourth lies on the second but is thinner, so
    // the blue edges must stay visible.
    QTest::newRow("a crossing line between two copies")
        << Strokes{{false, {5, 5}, {70, 50}, Qt::red, 3},
                   {false, {5, 50}, {70, 5}, Qt::blue, 3},
                   {false, {5, 5}, {70, 50}, Qt::red, 3},
                   {false, {5, 50}, {70, 5}, Qt::green, 2}};
    // Three rounds of eight rings with radii 1, 6 up to 36. The width 1 + z / 3 is a whole number
    // division and gives 1 to 3; a ring has the same width in each round.
    Strokes rings;
    for (int round = 0; round < 3; ++round)
        for (int z = 0; z < 8; ++z)
            rings << Stroke{true,
                            {40, 30},
                            {5.0 * z + 1, 0},
                            (z + round) % 2 ? Qt::white : Qt::blue,
                            1 + z / 3};
    QTest::newRow("rings drawn again in other colours") << rings;
}

void tst_Spirals::backingImageKeepsTheOrder()
{
    // Keeping only the last of repeated strokes must leave the same picture as painting all.
    QFETCH(Strokes, strokes);
    BackingImage backing;
    backing.clear(QSize(80, 60), Qt::black);
    QImage expected(80, 60, QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        // The reference is painted stroke by stroke with an ordinary painter. The inner block ends
        // the painter before the image is compared.
        QPainter p(&expected);
        for (const Stroke &s : strokes) {
            p.setPen(QPen(s.color, s.width, Qt::SolidLine, Qt::RoundCap));
            if (s.isCircle)
                p.drawEllipse(s.a, s.b.x(), s.b.x());
            else
                p.drawLine(s.a, s.b);
        }
    }
    for (const Stroke &s : strokes) {
        if (s.isCircle)
            backing.circle(s.a, s.b.x(), s.color, s.width);
        else
            backing.line(s.a, s.b, s.color, s.width);
    }
    // Shows that repeated strokes were really dropped. The comparison of the pictures alone would
    // also pass if all of them were kept.
    QVERIFY(backing.pendingStrokes() < std::size_t(strokes.size()));
    QVERIFY(backing.takeDirty().intersects(QRect(0, 0, 80, 60)));
    QCOMPARE(backing.image(), expected);
    // Taking the changed area empties it, so with no new stroke nothing is left to repaint.
    QVERIFY(backing.takeDirty().isNull());

    // What a repaint must cover: the stroke's own pixels, not the whole picture.
    backing.line(QPointF(10, 10), QPointF(20, 12), Qt::white, 1);
    const QRect dirty = backing.takeDirty();
    // The line covers x 10 to 20 and y 10 to 12, so 11 x 3 pixels must be inside. The limits below
    // allow 2 more pixels on each side for the pen.
    QVERIFY(dirty.contains(QRect(10, 10, 11, 3)));
    QVERIFY(dirty.width() <= 15 && dirty.height() <= 7);
    const QImage after = backing.image();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (after.pixel(x, y) != expected.pixel(x, y))
                QVERIFY2(dirty.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

void tst_Spirals::dirtyRegionCoversEveryChangedPixel_data()
{
    QTest::addColumn<Strokes>("strokes");
    // A place a repaint must leave alone, as the strokes do not reach it.
    QTest::addColumn<QRect>("untouched");
    // The rectangle around this diagonal would fill nearly the whole image. The area at the top
    // right can stay out only if the region follows the line itself.
    QTest::newRow("a long diagonal over many tiles")
        << Strokes{{false, {3, 2}, {197, 148}, Qt::red, 1}} << QRect(150, 5, 40, 40);
    QTest::newRow("a thick line on tile edges")
        << Strokes{{false, {32, 0}, {32, 150}, Qt::white, 7},
                   {false, {0, 64}, {200, 64}, Qt::blue, 5}}
        << QRect(100, 100, 20, 20);
    // The ring keeps 70 pixels from its centre, while the corners of the untouched square are
    // about 21 away from it. A region that took in the whole disc would fail.
    QTest::newRow("a large ring: its middle stays out")
        << Strokes{{true, {100, 75}, {70, 0}, Qt::green, 2}} << QRect(85, 60, 30, 30);
    QTest::newRow("a ring around a tile corner")
        << Strokes{{true, {64, 64}, {3, 0}, Qt::white, 3}} << QRect(150, 100, 40, 40);
    // The image is 200 x 150. The first line begins outside, the ring's centre lies outside, and
    // the last line leaves on the right, yet the parts within the image must still be reported.
    QTest::newRow("strokes partly outside the image")
        << Strokes{{false, {-20, -10}, {15, 20}, Qt::red, 3},
                   {true, {205, 150}, {20, 0}, Qt::white, 4},
                   {false, {190, 75}, {260, 75}, Qt::blue, 2}}
        << QRect(60, 40, 60, 60);
    // The strokes are built by a lambda that is called on the spot, so that the loop can stand
    // inside the row.
    QTest::newRow("a spiral's short segments") << [] {
        Strokes spiral;
        QPointF at(100, 75);
        double heading = 0;
        for (int i = 0; i < 60; ++i) {
            const QPointF to = at + QPointF(std::cos(heading), std::sin(heading)) * (1 + i);
            spiral << Stroke{false, at, to, Qt::yellow, 2};
            at = to;
            heading += 61 * M_PI / 180;
        }
        return spiral;
    }() << QRect(0, 0, 20, 20);
}

void tst_Spirals::dirtyRegionCoversEveryChangedPixel()
{
    // A repaint covers the region the strokes touched: a pixel they change outside it
    // would stay old on the screen.
    QFETCH(Strokes, strokes);
    QFETCH(QRect, untouched);
    BackingImage backing;
    backing.clear(QSize(200, 150), Qt::black);
    // A deep copy, so that painting the strokes afterwards cannot change the picture it is
    // compared with.
    const QImage before = backing.image().copy();
    for (const Stroke &s : strokes) {
        if (s.isCircle)
            backing.circle(s.a, s.b.x(), s.color, s.width);
        else
            backing.line(s.a, s.b, s.color, s.width);
    }
    const QRegion dirty = backing.takeDirtyRegion();
    const QImage after = backing.image();
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) {
                ++changed;
                QVERIFY2(dirty.contains(QPoint(x, y)),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
    // Without a single changed pixel the loop above would have checked nothing.
    QVERIFY(changed > 0);
    // The limit in the other direction: a region covering the whole image would pass the loop but
    // fail here.
    QVERIFY(!dirty.intersects(untouched));
    QVERIFY(backing.takeDirtyRegion().isEmpty());
}

// No window system is needed: the strokes are recorded or painted into a QImage, and time comes
// from the simulation.
QTEST_GUILESS_MAIN(tst_Spirals)
#include "tst_spirals.moc"
