/*
 * Armed timers wait in one map sorted by deadline, and the earliest one decides when the clock
 * wakes the program. Whatever may move that head (arming, disarming, pausing, dispatching) ends in
 * headChanged(), where the real runtime sets its timerfd. An expiry comes back through onTimerFd()
 * to dispatchDue(), which runs the handler with now() held at the due instant and then notifies
 * the listeners. A VbTimer holds only its settings and its key in the map, and re-arms itself
 * before each handler call.
 */
#include "platform/Runtime.h"

#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThreadPool>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <sys/timerfd.h>
#include <unistd.h>

namespace vlq {

Runtime::~Runtime()
{
    for (auto &[key, timer] : m_queue)
        timer->m_armed = false;
}

double Runtime::now() const { return m_logical ? *m_logical : monotonicNow(); }

bool Runtime::timerDueWithin(double ms) const
{
    const auto head = earliestDeadline();
    // Strictly less: with ms 0, a timer due exactly now is not yet overdue. Paused ticks leave no
    // head, so the answer is then false.
    return head && *head < monotonicNow() + ms;
}

std::optional<double> Runtime::lastDeadlineBy(double until) const
{
    std::optional<double> last;
    if (m_paused) return last;
    for (auto it = m_queue.begin(); it != m_queue.end() && it->first.first <= until; ++it)
        last = it->first.first;
    return last;
}

int Runtime::addActivityListener(std::function<void()> fn)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(fn));
    return id;
}

void Runtime::removeActivityListener(int id) { m_listeners.erase(id); }

void Runtime::notifyActivity()
{
    // Copy: a listener may remove itself.
    std::vector<std::function<void()>> fns;
    // The copy also means that a listener removed by an earlier one is still called in this round.
    fns.reserve(m_listeners.size());
    for (auto &[id, fn] : m_listeners)
        fns.push_back(fn);
    for (auto &fn : fns)
        fn();
}

void Runtime::pauseTicks() { ++m_paused; }

void Runtime::resumeTicks()
{
    // Pauses nest: only the last resume sets the clock again, and a resume without a pause is
    // ignored.
    if (m_paused > 0 && --m_paused == 0)
        headChanged();
}

void Runtime::arm(VbTimer *timer, double deadline)
{
    // Noted before the erase: moving the head to a later deadline changes the wake-up too, even
    // when another timer then leads.
    const bool wasHead = !m_queue.empty() && m_queue.begin()->second == timer;
    if (timer->m_armed)
        m_queue.erase(timer->m_key);
    // The sequence number keeps keys unique, so timers with equal deadlines fire in the order they
    // were armed.
    timer->m_key = {deadline, m_seq++};
    timer->m_armed = true;
    m_queue.emplace(timer->m_key, timer);
    if (wasHead || m_queue.begin()->second == timer)
        headChanged();
}

void Runtime::disarm(VbTimer *timer)
{
    if (!timer->m_armed)
        return;
    const bool wasHead = m_queue.begin()->second == timer;
    m_queue.erase(timer->m_key);
    timer->m_armed = false;
    if (wasHead)
        headChanged();
}

std::optional<double> Runtime::earliestDeadline() const
{
    if (m_queue.empty() || m_paused)
        return std::nullopt;
    return m_queue.begin()->first.first;
}

void Runtime::runWithLogicalTime(double t, const std::function<void()> &fn)
{
    // Restored afterwards, so a nested call returns to the outer instant and not to the real
    // clock.
    const auto saved = m_logical;
    m_logical = t;
    fn();
    m_logical = saved;
}

int Runtime::dispatchDue(double upTo, int maxCount)
{
    int fired = 0;
    while (fired < maxCount && !m_paused && !m_queue.empty() &&
           m_queue.begin()->first.first <= upTo) {
        // Taken out of the queue before it fires, since the handler may arm or disarm any timer,
        // this one included.
        auto it = m_queue.begin();
        VbTimer *timer = it->second;
        double due = it->first.first;
        m_queue.erase(it);
        timer->m_armed = false;
        // With a limit of 100 and upTo 1000, a tick due at 950 keeps 950, so an interval of 20
        // continues at 970; one due at 800 is moved to 1000 and continues at 1020.
        if (upTo - due > m_maxCatchUpMs)
            due = upTo; // far behind (a suspended machine, a modal box): start afresh
        // Work the tick causes (a loop resumed by the activity it reports) counts from
        // the tick's due instant as well.
        runWithLogicalTime(due, [&] {
            timer->fire(due);
            notifyActivity();
        });
        ++fired;
    }
    // Needed even when nothing fired: the descriptor expires once per setting, and timers left
    // over by maxCount need another wake-up.
    headChanged();
    return fired;
}

Runtime &runtime()
{
    if (Runtime *rt = appContext().runtime)
        return *rt;
    static RealRuntime real;
    return real;
}

// ---- VbTimer

VbTimer::VbTimer(std::function<void()> onTick, Runtime *rt)
    : m_rt(rt ? rt : &runtime()), m_onTick(std::move(onTick))
{
}

VbTimer::~VbTimer() { m_rt->disarm(this); }

void VbTimer::setEnabled(bool on)
{
    // Enabling a running timer does not restart its period; enableFrom() does.
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on)
        rearmFrom(m_rt->now());
    else
        m_rt->disarm(this);
}

void VbTimer::enableFrom(double start)
{
    m_enabled = true;
    rearmFrom(start);
}

void VbTimer::setInterval(long long ms)
{
    if (ms < 0)
        ms = 0;
    if (ms > 0x7fffffff)
        ms = 0x7fffffff;
    m_interval = int(ms);
    if (m_enabled)
        rearmFrom(m_rt->now());
}

void VbTimer::rearmFrom(double start)
{
    // With interval 0 the timer stays enabled but unarmed, until setInterval() gives it a period.
    if (m_enabled && m_interval > 0)
        m_rt->arm(this, start + m_interval);
    else
        m_rt->disarm(this);
}

void VbTimer::fire(double due)
{
    // Periodic: the next tick is one interval after this one was due, unless the
    // handler changes Enabled or Interval.
    rearmFrom(due);
    // Called last, so a change the handler makes replaces the deadline just armed.
    if (m_onTick)
        m_onTick();
}

// ---- RealRuntime

RealRuntime::SystemClock RealRuntime::systemClock()
{
    return {::timerfd_create, ::timerfd_settime};
}

RealRuntime::RealRuntime(SystemClock clock) : m_clock(clock)
{
    m_fd = m_clock.create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        // m_fd stays negative, which turns headChanged() into a no-op.
        clockFailed("timerfd_create", errno);
        return;
    }
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RealRuntime::onTimerFd);
}

void RealRuntime::clockFailed(const char *call, int error)
{
    if (m_failed) return;
    m_failed = true;
    // Told from the event loop: the failure may come from deep inside a handler
    // (any timer being armed), and the box itself pauses and resumes the ticks.
    const QString reason = QString::fromLatin1(call) + QStringLiteral(": ") +
                           QString::fromLocal8Bit(std::strerror(error));
    QMetaObject::invokeMethod(
        this,
        [reason] {
            MsgBox(QStringLiteral("ﾀｲﾏｰを設定できないため処理を続行できません") +
                   QStringLiteral("\r\n") + QStringLiteral("詳細: ") + reason);
            endProgram(1);
        },
        Qt::QueuedConnection);
}

RealRuntime::~RealRuntime()
{
    // The notifier goes first, so that it never watches a closed descriptor.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

double RealRuntime::monotonicNow() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

QDateTime RealRuntime::wallClock() const { return QDateTime::currentDateTime(); }

double RealRuntime::rnd() { return QRandomGenerator::global()->generateDouble(); }

void RealRuntime::post(std::function<void()> fn)
{
    // Taken now, not when fn runs: work posted from a tick keeps that tick's due instant.
    const double t = now();
    QMetaObject::invokeMethod(
        this, [this, t, fn = std::move(fn)] { runWithLogicalTime(t, fn); }, Qt::QueuedConnection);
}

void RealRuntime::runAside(std::function<std::function<void()>()> work)
{
    QThreadPool::globalInstance()->start([this, work = std::move(work)] {
        std::function<void()> then = work();
        QMetaObject::invokeMethod(
            this,
            [this, then = std::move(then)] {
                // An empty result is allowed; the listeners are notified all the same.
                if (then) then();
                notifyActivity();
            },
            Qt::QueuedConnection);
    });
}

void RealRuntime::headChanged()
{
    if (m_fd < 0) return;
    // All zero disarms the descriptor, which is what an empty queue or a pause needs.
    itimerspec when{};
    if (const auto head = earliestDeadline()) {
        // A deadline at or below zero would read as "disarm", so it becomes the smallest positive
        // time. Normally 1234.5 ms splits into 1 s and 234500000 ns.
        const double ms = std::max(*head, 1e-6);
        when.it_value.tv_sec = time_t(ms / 1000.0);
        when.it_value.tv_nsec = long(std::fmod(ms, 1000.0) * 1e6);
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
            when.it_value.tv_nsec = 1;
    }
    // The deadline is absolute, on the scale of monotonicNow(); one already past expires at once.
    if (m_clock.settime(m_fd, TFD_TIMER_ABSTIME, &when, nullptr) != 0)
        clockFailed("timerfd_settime", errno);
}

void RealRuntime::onTimerFd()
{
    std::uint64_t expirations = 0;
    // Takes the expiry off the descriptor. The count is not used: what is due is decided by the
    // clock.
    [[maybe_unused]] const auto n = ::read(m_fd, &expirations, sizeof expirations);
    // One tick per wake-up: work the tick posted runs before the next tick.
    dispatchDue(monotonicNow(), 1);
}

} // namespace vlq
