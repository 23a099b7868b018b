#pragma once

#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class QSocketNotifier;
struct itimerspec;

namespace vlq {

class VbTimer;

// Time, timers and the random source of the whole program. The display mode
// reads time only through here, so tests can run it in simulated time.
//
// Time is logical: inside a timer tick now() is the instant the tick was due,
// and work posted from there inherits that instant. Timers armed from a tick
// therefore count from where the previous one should have ended, which keeps
// long runs free of drift.
class Runtime
{
public:
    virtual ~Runtime();

    double now() const;                       // ms on a monotonic scale
    // The clock itself, also inside a tick (where now() stays at the instant it was due).
    double clockNow() const { return monotonicNow(); }
    // A timer is past its deadline and waits for the work running now.
    bool timerOverdue() const { return timerDueWithin(0); }
    // A timer falls due before ms more of work could end.
    bool timerDueWithin(double ms) const;
    // The latest deadline of an armed timer at or before until (ms, on the clock's scale).
    std::optional<double> lastDeadlineBy(double until) const;
    virtual QDateTime wallClock() const = 0;  // local date and time of day
    virtual double rnd() = 0;                 // uniform in [0, 1)

    // Runs fn from the event loop after the work already pending.
    virtual void post(std::function<void()> fn) = 0;
    // Runs work off the GUI thread (it must touch no widget and no program state), then
    // the function it returns from the event loop, followed by a notice of activity.
    virtual void runAside(std::function<std::function<void()>()> work) = 0;

    // Called after every timer tick, so that waits on flags re-test them.
    int addActivityListener(std::function<void()> fn);
    void removeActivityListener(int id);
    void notifyActivity();

    // While a modal dialog is open no tick is delivered; missed periods collapse into one.
    void pauseTicks();
    void resumeTicks();

    // Timers now armed to fire (enabled, interval above 0); for measurements.
    std::size_t armedTimers() const { return m_queue.size(); }

protected:
    friend class VbTimer;
    virtual double monotonicNow() const = 0;
    virtual void headChanged() = 0; // the earliest deadline changed

    void arm(VbTimer *timer, double deadline);
    void disarm(VbTimer *timer);
    std::optional<double> earliestDeadline() const;
    // Fires the timers due at or before upTo, in deadline order, at most maxCount of them.
    int dispatchDue(double upTo, int maxCount);
    void runWithLogicalTime(double t, const std::function<void()> &fn);

    // A tick this much later than due starts counting afresh instead of catching up.
    double m_maxCatchUpMs = 100.0;

private:
    using Key = std::pair<double, std::uint64_t>;
    std::map<Key, VbTimer *> m_queue;
    std::uint64_t m_seq = 0;
    std::optional<double> m_logical;
    std::map<int, std::function<void()>> m_listeners;
    int m_nextListener = 1;
    int m_paused = 0;
};

// The program's runtime: the application context's, else the real one.
Runtime &runtime();

// A timer that behaves like the controls of the old GUI runtime: Enabled and
// Interval in ms; Interval 0 never fires; setting Interval re-arms it.
class VbTimer final
{
public:
    explicit VbTimer(std::function<void()> onTick = {}, Runtime *rt = nullptr);
    ~VbTimer();
    VbTimer(const VbTimer &) = delete;
    VbTimer &operator=(const VbTimer &) = delete;

    void setOnTick(std::function<void()> fn) { m_onTick = std::move(fn); }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    int interval() const { return m_interval; }
    void setInterval(long long ms);
    // Enables the timer counting from the instant start instead of now().
    void enableFrom(double start);
    bool armed() const { return m_armed; }

private:
    friend class Runtime;
    void rearmFrom(double start);
    void fire(double due);

    Runtime *m_rt;
    std::function<void()> m_onTick;
    bool m_enabled = false;
    int m_interval = 0;
    bool m_armed = false;
    std::pair<double, std::uint64_t> m_key{};
};

// Real time: one timerfd on CLOCK_MONOTONIC, read by the Qt event loop.
// Deadlines are kept in nanoseconds, so ticks are not rounded to whole ms.
// When the system refuses the clock or a deadline, no timer would ever tick:
// the program says so once and ends with status 1.
class RealRuntime final : public QObject, public Runtime
{
public:
    // The system calls behind the clock; a test passes ones that fail.
    struct SystemClock
    {
        int (*create)(int clockId, int flags);
        int (*settime)(int fd, int flags, const itimerspec *value, itimerspec *old);
    };
    static SystemClock systemClock();

    explicit RealRuntime(SystemClock clock = systemClock());
    ~RealRuntime() override;
    QDateTime wallClock() const override;
    double rnd() override;
    void post(std::function<void()> fn) override;
    void runAside(std::function<std::function<void()>()> work) override;

protected:
    double monotonicNow() const override;
    void headChanged() override;

private:
    void onTimerFd();
    void clockFailed(const char *call, int error);
    SystemClock m_clock;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_failed = false;
};

// Simulated time for tests: nothing happens until advance() is called. Built into
// vlq_sim, which the program does not link.
class SimRuntime final : public Runtime
{
public:
    explicit SimRuntime(QDateTime start = QDateTime(QDate(1998, 6, 28), QTime(12, 0, 0)));
    QDateTime wallClock() const override;
    double rnd() override;
    void post(std::function<void()> fn) override;
    // The work runs at once; what it returns follows after the time the work spent.
    void runAside(std::function<std::function<void()>()> work) override;

    void advance(double ms);       // runs everything due in the next ms milliseconds
    void runPending();             // runs posted work at the current instant
    double simTime() const { return m_time; }
    // The clock jumps (sleep, time zone, daylight saving); timers keep their course.
    void setWallClock(const QDateTime &now);
    void setRandomValues(std::vector<double> values); // used in order, then the generator
    void seed(std::uint64_t s) { m_gen.seed(s); }
    // Work that takes ms: on the GUI thread the clock moves on and nothing else runs
    // meanwhile; inside work run aside, that work takes so much longer.
    void spend(double ms);

protected:
    // Out of line: an inline body lets other files devirtualize into this class,
    // which the program does not link (the sanitizer build then fails to link).
    double monotonicNow() const override;
    void headChanged() override;

private:
    QDateTime m_start;
    double m_time = 0.0;
    std::deque<std::pair<double, std::function<void()>>> m_posted;
    std::deque<double> m_scripted;
    std::mt19937_64 m_gen{19980628};
    bool m_aside = false;
    double m_asideSpent = 0;
    std::vector<std::unique_ptr<VbTimer>> m_asideDone; // results still on their way
};

} // namespace vlq
