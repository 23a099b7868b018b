// Simulated time, for tests and benchmarks; the program does not link it.
#include "platform/Runtime.h"

#include <cmath>
#include <stdexcept>

namespace vlq {

SimRuntime::SimRuntime(QDateTime start) : m_start(std::move(start))
{
    m_maxCatchUpMs = 1e300;
}

double SimRuntime::monotonicNow() const
{
    return m_time;
}

// Nothing to re-arm here: advance() asks for the earliest deadline anew on each pass.
void SimRuntime::headChanged() {}

QDateTime SimRuntime::wallClock() const
{
    return m_start.addMSecs(qint64(std::floor(m_time)));
}

void SimRuntime::setWallClock(const QDateTime &now)
{
    // Shifts the start back by the time already run: at m_time 1500.7, setting 12:00:00 stores
    // 11:59:58.500, and wallClock() then gives 12:00:00.
    m_start = now.addMSecs(-qint64(std::floor(m_time)));
}

double SimRuntime::rnd()
{
    if (!m_scripted.empty()) {
        const double v = m_scripted.front();
        m_scripted.pop_front();
        return v;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_gen);
}

void SimRuntime::setRandomValues(std::vector<double> values)
{
    m_scripted.assign(values.begin(), values.end());
}

void SimRuntime::post(std::function<void()> fn)
{
    m_posted.emplace_back(now(), std::move(fn));
}

void SimRuntime::spend(double ms)
{
    if (m_aside)
        m_asideSpent += ms;
    else
        m_time += ms;
}

// Runs the work at once, but counts the time it spends apart and leaves m_time unchanged; the
// result arrives that much later, through a timer.
void SimRuntime::runAside(std::function<std::function<void()>()> work)
{
    // Timers that have fired are freed here, not in their own tick, whose handler they still own.
    std::erase_if(m_asideDone, [](const auto &t) { return !t->enabled(); });
    m_aside = true;
    m_asideSpent = 0;
    std::function<void()> then = work();
    m_aside = false;
    auto deliver = [this, then = std::move(then)] {
        if (then) then();
        notifyActivity();
    };
    if (m_asideSpent <= 0) {
        post(std::move(deliver));
        return;
    }
    auto timer = std::make_unique<VbTimer>(std::function<void()>(), this);
    VbTimer *t = timer.get();
    t->setOnTick([t, deliver = std::move(deliver)] {
        t->setEnabled(false);
        deliver();
    });
    // Rounded up to whole milliseconds: 2.3 spent delivers after 3.
    t->setInterval((long long)std::ceil(m_asideSpent));
    t->setEnabled(true);
    m_asideDone.push_back(std::move(timer));
}

void SimRuntime::runPending()
{
    // A bound on work at one instant turns a runaway loop into a test failure.
    long guard = 0;
    while (!m_posted.empty()) {
        if (++guard > 10'000'000) throw std::runtime_error("SimRuntime: posted work never settles");
        // Taken off the queue before it runs, so that fn may post more; this loop runs that too.
        auto [t, fn] = std::move(m_posted.front());
        m_posted.pop_front();
        runWithLogicalTime(t, fn);
    }
}

void SimRuntime::advance(double ms)
{
    const double target = m_time + ms;
    runPending();
    while (true) {
        const auto head = earliestDeadline();
        // A deadline exactly at the target still runs.
        if (!head || *head > target) break;
        // Time spent in a handler may already have passed this deadline; the clock then stays put
        // and does not step back.
        m_time = std::max(m_time, *head);
        dispatchDue(m_time, 1);
        runPending();
    }
    m_time = target;
    runPending();
}

} // namespace vlq
