#include "display/logic/Spirals.h"

#include "app/core/SetCore.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <cmath>

namespace vlq {

namespace {

constexpr double kTurn = 89;        // degrees
constexpr double kGrowth = 10;      // twips per segment
constexpr double kFirstSegment = 1; // twips
constexpr double kRadians = 3.14159265358979 / 180;
constexpr double kRingRadius = 70;    // twips per ring, plus 1
constexpr double kRingWidth = 0.1;    // pixels per ring, plus 1
constexpr double kDelayPerStep = 100; // yields per step of (255 - g)

// The end points are kept in single precision. Through a volatile, because GCC 12
// was seen passing on the unrounded pair of a plain cast (vectorised conversion).
float single(double v)
{
    volatile float f = float(v);
    return f;
}

} // namespace

void Spirals::SET_HEADING(double angle)
{
    m_state.HEADING = angle;
}

void Spirals::TURN(double step)
{
    m_state.HEADING = m_state.HEADING + step;
    const double whole = std::floor(m_state.HEADING);
    m_state.HEADING = m_state.HEADING - whole + std::fmod(whole, 360.0);
}

void Spirals::MOVE_TO(double x, double y)
{
    m_currentX = float(x);
    m_currentY = float(y);
}

StrokePlace Spirals::advance(double length)
{
    const double dx = length * std::cos(m_state.HEADING * kRadians);
    const double dy = length * std::sin(m_state.HEADING * kRadians);
    const QPointF from(m_currentX, m_currentY);
    m_currentX = single(double(m_currentX) + dx);
    m_currentY = single(double(m_currentY) + dy);
    return {false, from, QPointF(m_currentX, m_currentY), m_drawWidth};
}

void Spirals::DRAW_SEGMENT(long long color, double length)
{
    const StrokePlace place = advance(length);
    m_surface.line(place.a, place.b, color, place.width);
}

double Spirals::longestWait(std::span<const Stroke> strokes) const
{
    double wait = 0;
    const double now = runtime().now();
    for (const Stroke &s : strokes)
        wait = std::max(wait, m_gate.strokeWaitMs(s.place, s.color, now));
    return wait;
}

Co Spirals::hold(std::span<const Stroke> strokes)
{
    // The yields of the wait are display time like any other; a stop ends it. An
    // erase meanwhile (a resize) may call for a new wait.
    for (double wait = longestWait(strokes); wait > 0; wait = longestWait(strokes)) {
        const double until = runtime().now() + wait;
        while (runtime().now() < until) {
            if (stopped()) co_return;
            co_await m_host.nextSlice();
        }
    }
}

void Spirals::show(std::span<const Stroke> strokes)
{
    const double now = runtime().now();
    for (const Stroke &s : strokes) {
        if (s.place.isCircle)
            m_surface.circle(s.place.a, s.place.b.x(), s.color, s.place.width);
        else
            m_surface.line(s.place.a, s.place.b, s.color, s.place.width);
        m_gate.stroked(s.place, s.color, now);
    }
}

void Spirals::updateGradation(DisplayState &state, const QString &mode, double g)
{
    const bool darken = mode == QStringLiteral("1");
    const bool brighten = mode == QStringLiteral("2");
    if (!darken && !brighten) return;
    // The levels are bytes; a fractional step rounds as the stored integers did.
    const auto step = [&](int level, int target) {
        const double next = darken ? std::max(0.0, level - g) : std::min(double(target), level + g);
        return int(roundHalfEven(std::clamp(next, 0.0, 255.0)));
    };
    bool allZero = true, allAtTarget = true;
    for (std::size_t i = 0; i < 3; ++i) {
        state.GRAD_LEVEL1[i] = step(state.GRAD_LEVEL1[i], state.GRAD_TARGET1[i]);
        state.GRAD_LEVEL2[i] = step(state.GRAD_LEVEL2[i], state.GRAD_TARGET2[i]);
        allZero = allZero && state.GRAD_LEVEL1[i] == 0 && state.GRAD_LEVEL2[i] == 0;
        allAtTarget = allAtTarget && state.GRAD_LEVEL1[i] == state.GRAD_TARGET1[i] &&
                      state.GRAD_LEVEL2[i] == state.GRAD_TARGET2[i];
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (darken && allZero) {
            state.GRAD_LEVEL1[i] = state.GRAD_TARGET1[i];
            state.GRAD_LEVEL2[i] = state.GRAD_TARGET2[i];
        } else if (brighten && allAtTarget) {
            state.GRAD_LEVEL1[i] = 0;
            state.GRAD_LEVEL2[i] = 0;
        }
    }
}

Co Spirals::VLQ_DSP()
{
    if (stopped()) co_return;
    if (G.SPIRAL_GRADATION != QStringLiteral("0")) {
        m_state.GRAD_LEVEL1.fill(0);
        m_state.GRAD_LEVEL2.fill(0);
        const auto bytes = [](long long color, std::array<int, 3> &target) {
            target[0] = int((color >> 16) & 0xff); // blue
            target[1] = int((color >> 8) & 0xff);  // green
            target[2] = int(color & 0xff);         // red
        };
        bytes(m_state.SPIRAL_COLOR1, m_state.GRAD_TARGET1);
        bytes(m_state.SPIRAL_COLOR2, m_state.GRAD_TARGET2);
    }
    long long n = 0;
    while (true) {
        if (stopped()) co_return;
        n = n + 1;
        if (double(n) > m_state.SPIRAL_EXTENT) {
            n = 0;
            m_state.RING_PHASE = m_state.RING_PHASE + 1;
            if (m_state.RING_PHASE > 1) m_state.RING_PHASE = 0;
        }
        if (G.DISC_KIND == QStringLiteral("0")) {
            if (G.SPIRAL_GRADATION == QStringLiteral("0")) {
                co_await UZU2_0(m_state.SPIRAL_COLOR1, m_state.SPIRAL_COLOR2, n);
            } else {
                updateGradation(m_state, G.SPIRAL_GRADATION, textToNumber(G.GRADATION_STEP));
                const auto compose = [](const std::array<int, 4> &level) {
                    return (long long)level[0] * 65536 + (long long)level[1] * 256 + level[2];
                };
                const long long A = compose(m_state.GRAD_LEVEL1);
                const long long B = compose(m_state.GRAD_LEVEL2);
                if (G.SPIRAL_GRADATION == QStringLiteral("1"))
                    co_await UZU2_1(A, B, n);
                else if (G.SPIRAL_GRADATION == QStringLiteral("2"))
                    co_await UZU2_0(A, B, n);
            }
        } else {
            co_await UZU3(m_state.SPIRAL_COLOR1, m_state.SPIRAL_COLOR2, n);
        }
        // A routine that saw the stop returns at once: the stop ends the loop at that yield.
        if (stopped()) co_return;
        co_await m_host.nextSlice();
        if (stopped()) co_return;
    }
}

Co Spirals::UZU2_0(long long C_0, long long C_1, long long PP)
{
    return spiral(C_0, C_1, PP, false);
}

Co Spirals::UZU2_1(long long C_0, long long C_1, long long PP)
{
    return spiral(C_0, C_1, PP, true);
}

Co Spirals::spiral(long long C_0, long long C_1, long long PP, bool inward)
{
    if (G.SUSPEND_FLAG != 0) co_return;
    m_drawWidth = 1;
    const double extent = m_state.SPIRAL_EXTENT;
    double L = inward ? extent : kFirstSegment;
    const double growth = inward ? -kGrowth : kGrowth;
    const auto startPoint = [this, inward] {
        const double e = m_state.SPIRAL_EXTENT;
        return inward ? QPointF(double(roundHalfEven(m_state.CENTER_X - e / 2)),
                                double(roundHalfEven(m_state.CENTER_Y - e / 2)))
                      : QPointF(double(m_state.CENTER_X), double(m_state.CENTER_Y));
    };
    const QPointF start = startPoint();
    MOVE_TO(start.x(), start.y());
    SET_HEADING(0);
    int k = 0;
    // The bound is read on every pass: a resize in the middle of a spiral ends it at the new size.
    const auto more = [&] { return inward ? L > 1 : L < m_state.SPIRAL_EXTENT; };
    // Under a flash limit a spiral shows whole once it is drawn: where its segments
    // cross, a spiral shown in the making changes those pixels twice.
    const bool whole = minChangeGapMs() > 0;
    m_spiral.clear();
    while (true) {
        if (stopped()) co_return;
        if (!more()) break;
        const bool first = (PP % 2 == 0) == (k == 0);
        const long long color = first ? C_0 : C_1;
        if (whole)
            m_spiral.push_back({advance(L), color});
        else
            DRAW_SEGMENT(color, L);
        TURN(kTurn);
        L = L + growth;
        k = k + 1;
        if (k > 1) k = 0;
        co_await m_host.nextSlice();
    }
    if (!whole || m_spiral.empty()) co_return;
    co_await hold(m_spiral);
    // The wait may have been cut short by a stop; a new layout erased the picture
    // this spiral was drawn for.
    if (stopped() || G.SUSPEND_FLAG != 0) co_return;
    if (startPoint() != start) co_return;
    show(m_spiral);
}

Co Spirals::UZU3(long long C_0, long long C_1, long long Z)
{
    const long long c = (Z + m_state.RING_PHASE) % 2 == 0 ? C_0 : C_1;
    double r = 0;
    if (G.SPIRAL_GRADATION == QStringLiteral("0"))
        r = Z % 2 == 0 ? m_state.SPIRAL_EXTENT - double(Z) : double(Z);
    else if (G.SPIRAL_GRADATION == QStringLiteral("1"))
        r = m_state.SPIRAL_EXTENT - double(Z);
    else if (G.SPIRAL_GRADATION == QStringLiteral("2"))
        r = double(Z);
    m_drawWidth = int(roundHalfEven(r * kRingWidth + 1));
    const Stroke ring{{true, QPointF(double(m_state.CENTER_X), double(m_state.CENTER_Y)),
                       QPointF(r * kRingRadius + 1, 0), m_drawWidth},
                      c};
    if (longestWait({&ring, 1}) > 0) {
        co_await hold({&ring, 1});
        if (stopped()) co_return;
    }
    show({&ring, 1});
    const double last = (255 - textToNumber(G.GRADATION_STEP)) * kDelayPerStep;
    for (double t = 0; t <= last; t = t + 1) {
        if (stopped()) break;
        co_await m_host.nextSlice();
    }
}

void Spirals::reset()
{
    m_currentX = m_currentY = 0;
    m_drawWidth = 1;
    m_spiral.clear();
    m_gate = FlashGate();
}

} // namespace vlq
