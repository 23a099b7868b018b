#include "display/logic/PaintGate.h"

#include <algorithm>

namespace vlq {

namespace {
// Beyond the slowest recent repaint: the clock read and the event's way to the window.
constexpr double kMarginMs = 0.5;
} // namespace

PaintGate::PaintGate(Runtime &rt) : m_rt(rt), m_wait({}, &rt)
{
    m_wait.setInterval(1);
    m_wait.setOnTick([this] {
        m_wait.setEnabled(false);
        m_pass = true;
        if (m_onReady) m_onReady();
        m_pass = false;
    });
}

double PaintGate::expectedMs() const
{
    return std::min(kMaxHoldMs, *std::max_element(m_recent.begin(), m_recent.end()));
}

bool PaintGate::mayPaint()
{
    if (m_pass) return true;
    if (m_wait.enabled()) return false; // already held: it runs after its timers
    const double now = m_rt.clockNow();
    const auto last = m_rt.lastDeadlineBy(now + expectedMs() + kMarginMs);
    if (!last) return true;
    // Ticks after the timers due by then (the queue keeps the order of arming).
    m_wait.enableFrom(*last - m_wait.interval());
    return false;
}

void PaintGate::painted(double ms)
{
    m_recent[m_next] = std::max(0.0, ms);
    m_next = (m_next + 1) % m_recent.size();
}

} // namespace vlq
