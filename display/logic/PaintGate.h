#pragma once

// Decides when a repaint of the display window may start. Once begun, a repaint
// runs to its end and a timer that falls due meanwhile waits for it; so a repaint
// that would overlap a timer's deadline is held until that timer has ticked, and
// then runs at once. How long a repaint takes is learnt from the last ones.

#include "platform/Runtime.h"

#include <array>
#include <functional>

namespace vlq {

class PaintGate final
{
public:
    // A repaint is not held longer than this (the screen's frame stays near its pace).
    static constexpr double kMaxHoldMs = 12;

    explicit PaintGate(Runtime &rt);

    // Whether the asked repaint may run now; if not, onReady is called once the
    // timers due within its expected time have ticked, and that repaint runs.
    bool mayPaint();
    // A repaint ended; it took this long (ms).
    void painted(double ms);
    void setOnReady(std::function<void()> fn) { m_onReady = std::move(fn); }
    // What a repaint is expected to take now, ms.
    double expectedMs() const;
    bool holding() const { return m_wait.enabled(); }

private:
    Runtime &m_rt;
    VbTimer m_wait;
    std::function<void()> m_onReady;
    std::array<double, 32> m_recent{}; // the last repaints' times, ms
    std::size_t m_next = 0;
    bool m_pass = false; // the held repaint runs without a second look
};

} // namespace vlq
