#pragma once

// The animated backgrounds of the display window: square spirals and concentric
// circles, drawn through two primitives so that they need no widget. Under a
// flash limit a stroke that would change a place too soon waits for its turn.

#include "display/logic/DisplayState.h"
#include "display/logic/FlashLimit.h"
#include "platform/Coro.h"

#include <QPointF>

#include <span>
#include <vector>

namespace vlq {

// Where the drawing goes: the client area of a window, in twips; widths in pixels.
class DrawingSurface
{
public:
    virtual ~DrawingSurface() = default;
    virtual void line(QPointF from, QPointF to, long long color, int widthPx) = 0;
    virtual void circle(QPointF centre, double radius, long long color, int widthPx) = 0;
};

// VLQ_DSP and its routines. The state they share with the window (centre,
// extent, colours, heading, gradation levels, flags) is the window's, given here;
// the kind of background and its gradation are the loaded component message's (G).
class Spirals final
{
public:
    Spirals(DisplayState &state, DrawingSurface &surface, CoroutineHost &host)
        : m_state(state), m_surface(surface), m_host(host)
    {}

    Co VLQ_DSP();
    Co UZU2_0(long long C_0, long long C_1, long long PP);
    Co UZU2_1(long long C_0, long long C_1, long long PP);
    Co UZU3(long long C_0, long long C_1, long long Z);

    void SET_HEADING(double angle);
    void TURN(double step);
    void MOVE_TO(double x, double y);
    void DRAW_SEGMENT(long long color, double length);

    // One pass of the colour gradation (modes "1" and "2"; g is GRADATION_STEP).
    static void updateGradation(DisplayState &state, const QString &mode, double g);

    FlashGate &gate() { return m_gate; }
    // As when made: no point, no spiral held back, no change remembered.
    void reset();

private:
    struct Stroke
    {
        StrokePlace place;
        long long color;
    };

    bool stopped() const { return m_state.STOP_FLAG == 1; }
    Co spiral(long long C_0, long long C_1, long long PP, bool inward);
    // Moves the current point along a segment of this length; where the segment lies.
    StrokePlace advance(double length);
    // The wait under the flash limit before all of these strokes may show, ms.
    double longestWait(std::span<const Stroke> strokes) const;
    Co hold(std::span<const Stroke> strokes);
    void show(std::span<const Stroke> strokes);

    DisplayState &m_state;
    DrawingSurface &m_surface;
    CoroutineHost &m_host;
    float m_currentX = 0, m_currentY = 0; // the window's current drawing point
    int m_drawWidth = 1;
    std::vector<Stroke> m_spiral; // a spiral held back until it is whole
    FlashGate m_gate;
};

} // namespace vlq
