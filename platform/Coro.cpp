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
    for (auto h : m_parked)
        h.destroy();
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
        if (alive.expired()) {
            h.destroy(); // the host went away while an earlier loop ran
            continue;
        }
        h.resume();
    }
}

} // namespace vlq
