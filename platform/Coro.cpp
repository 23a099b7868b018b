#include "platform/Coro.h"

#include "platform/Runtime.h"

#include <algorithm>
#include <cmath>

namespace vlq {

CoroutineHost::CoroutineHost(Runtime &rt) : m_rt(rt), m_frame({}, &rt)
{
    m_listener = m_rt.addActivityListener([this] { kick(); });
    m_frame.setInterval(kFrameMs);
    m_frame.setOnTick([this] { onFrame(); });
}

CoroutineHost::~CoroutineHost()
{
    *m_alive = false;
    m_rt.removeActivityListener(m_listener);
    // Frames still parked belong to awaiting callers too; they are dropped, not destroyed.
    m_parked.clear();
    m_paced.clear();
}

void CoroutineHost::drain()
{
    for (int round = 0; round < 4 && (!m_parked.empty() || !m_paced.empty()); ++round) {
        resumeParked();
        // The owner raised the stop flag: every paced loop gets its next yield now.
        if (!resumeAll(m_paced)) return;
    }
    // Nothing left to pace: a loop that starts later paces from then, as in a new host.
    if (m_parked.empty() && m_paced.empty()) {
        m_frame.setEnabled(false);
        m_paceRunning = false;
    }
}

void CoroutineHost::park(std::coroutine_handle<> h) { m_parked.push_back(h); }

void CoroutineHost::parkPaced(std::coroutine_handle<> h)
{
    if (!m_paceRunning) {
        m_paceRunning = true;
        m_paceOrigin = m_lastBatchAt = m_rt.now();
        m_slicesUsed = 0;
        m_frame.setEnabled(true);
    }
    m_paced.push_back(h);
}

bool CoroutineHost::takeSlice() noexcept
{
    if (m_inBatch) {
        const double now = m_rt.clockNow();
        m_sliceMs = std::max(m_sliceMs, now - m_sliceFrom);
        m_sliceFrom = now;
    }
    if (m_budget <= 0)
        return false;
    // A timer that falls due before one more slice could end goes first (a slice
    // once begun runs to its yield); the rest of the batch follows its tick.
    if (m_rt.timerDueWithin(std::max(m_sliceMs, m_lastSliceMs))) {
        m_budget = 0;
        return false;
    }
    --m_budget;
    ++m_slicesUsed;
    ++m_slicesTotal;
    return true;
}

void CoroutineHost::kick()
{
    if ((m_parked.empty() && m_paced.empty()) || m_resumePosted)
        return;
    m_resumePosted = true;
    std::weak_ptr<bool> alive = m_alive;
    m_rt.post([this, alive] {
        if (alive.expired())
            return;
        resumeParked();
        if (!alive.expired())
            runBatch();
    });
}

void CoroutineHost::resumeParked()
{
    m_resumePosted = false;
    resumeAll(m_parked);
}

bool CoroutineHost::resumeAll(std::vector<std::coroutine_handle<>> &queue)
{
    // Loops that wait again while the batch runs join the emptied queue.
    auto batch = std::move(queue);
    queue.clear();
    std::weak_ptr<bool> alive = m_alive;
    for (auto h : batch) {
        if (alive.expired()) return false; // the host went away while an earlier loop ran
        h.resume();
    }
    return !alive.expired();
}

void CoroutineHost::runBatch()
{
    if (m_paced.empty())
        return;
    const double now = m_rt.now();
    const auto due = static_cast<long long>(std::floor((now - m_paceOrigin) / kYieldSliceMs));
    long long available = due - m_slicesUsed;
    if (available > kMaxBatchSlices) {
        m_slicesUsed = due - kMaxBatchSlices;
        available = kMaxBatchSlices;
    }
    if (available <= 0 && now > m_lastBatchAt)
        available = 1; // lent; the next frame pays it back
    m_lastBatchAt = now;
    if (available <= 0)
        return;
    m_budget = available;
    m_sliceFrom = m_rt.clockNow();
    m_sliceMs = 0;
    m_inBatch = true;
    auto batch = std::move(m_paced);
    m_paced.clear();
    std::weak_ptr<bool> alive = m_alive;
    for (auto h : batch) {
        if (alive.expired())
            return;
        if (takeSlice())
            h.resume(); // runs until its slices are used up and it parks again, or it ends
        else
            m_paced.push_back(h);
    }
    m_budget = 0;
    m_inBatch = false;
    m_lastSliceMs = m_sliceMs;
}

void CoroutineHost::onFrame()
{
    std::weak_ptr<bool> alive = m_alive;
    runBatch();
    if (alive.expired())
        return;
    if (m_onFrame)
        m_onFrame();
    if (m_paced.empty()) {
        // Nothing paced any more: the frames stop until a loop yields again.
        m_frame.setEnabled(false);
        m_paceRunning = false;
    }
}

} // namespace vlq
