#pragma once

// The animated backgrounds of the display window: square spirals and concentric
// circles, drawn through two primitives so that they need no widget, and the
// opt-in limit on how fast the picture may flash.

#include "platform/Coro.h"

#include <QPointF>

#include <optional>

namespace vlq {

// Where the drawing goes: the client area of a window, in twips; widths in pixels.
class DrawingSurface
{
public:
    virtual ~DrawingSurface() = default;
    virtual void line(QPointF from, QPointF to, long long color, int widthPx) = 0;
    virtual void circle(QPointF centre, double radius, long long color, int widthPx) = 0;
};

// Flashes per second that the background and the spirals' colour order may reach;
// 0 (the default) sets no limit.
void setMaxFlashRate(double flashesPerSecond);
// Least time between two swaps, ms (half a flash); 0 without a limit.
double minSwapGapMs();

// Remembers the last swap, to hold the next one back until the least gap has passed.
class FlashGate
{
public:
    double waitMs(double now) const; // 0 when a swap may show now
    void swapped(double now) { m_last = now; }

private:
    std::optional<double> m_last;
};

// VLQ_DSP and its routines. The state they share with the window (centre,
// extent, colours, heading, gradation levels, flags) is in G.
class Spirals final
{
public:
    Spirals(DrawingSurface &surface, CoroutineHost &host) : m_surface(surface), m_host(host) {}

    Co VLQ_DSP();
    Co UZU2_0(long long C_0, long long C_1, long long PP);
    Co UZU2_1(long long C_0, long long C_1, long long PP);
    Co UZU3(long long C_0, long long C_1, long long Z);

    void SET_HEADING(double angle);
    void TURN(double step);
    void MOVE_TO(double x, double y);
    void DRAW_SEGMENT(long long color, double length);

    // One pass of the colour gradation (modes "1" and "2"; g is GRADATION_STEP).
    static void updateGradation(const QString &mode, double g);

    FlashGate &gate() { return m_gate; }

private:
    Co spiral(long long C_0, long long C_1, long long PP, bool inward);
    Co holdSwap(long long PP);

    DrawingSurface &m_surface;
    CoroutineHost &m_host;
    float m_currentX = 0, m_currentY = 0; // the window's current drawing point
    int m_drawWidth = 1;
    int m_lastOrder = -1; // parity of the last spiral drawn, -1 before the first
    FlashGate m_gate;
};

} // namespace vlq
