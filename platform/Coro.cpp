#include "platform/Coro.h"

#include "platform/Runtime.h"

namespace vlq {

CoroutineHost::CoroutineHost(Runtime &rt) : m_rt(rt)
{
    m_listener = m_rt.addActivityListener([this] { kick(); });
}

CoroutineHost::~CoroutineHost()
{
    *m_alive = false;
    m_rt.removeActivityListener(m_listener);
    // Frames still parked belong to awaiting callers too; they are dropped, not destroyed.
    m_parked.clear();
}

void CoroutineHost::drain()
{
    for (int round = 0; round < 4 && !m_parked.empty(); ++round)
        resumeParked();
}

void CoroutineHost::park(std::coroutine_handle<> h) { m_parked.push_back(h); }

void CoroutineHost::kick()
{
    if (m_parked.empty() || m_resumePosted)
        return;
    m_resumePosted = true;
    std::weak_ptr<bool> alive = m_alive;
    m_rt.post([this, alive] {
        if (alive.expired())
            return;
        resumeParked();
    });
}

void CoroutineHost::resumeParked()
{
    m_resumePosted = false;
    auto batch = std::move(m_parked);
    m_parked.clear();
    std::weak_ptr<bool> alive = m_alive;
    for (auto h : batch) {
        if (alive.expired())
            return; // the host went away while an earlier loop ran
        h.resume();
    }
}

} // namespace vlq
