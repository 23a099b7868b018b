#pragma once

#include "platform/Runtime.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vlq {

// A coroutine started at once and never awaited: the long loops of the display
// are written as these, suspended at each point where they let the GUI run.
struct Task
{
    // Coroutine frames of both kinds alive now; the soak benchmark reads it.
    static long long liveFrames() noexcept { return s_live; }
    struct FrameCount
    {
        FrameCount() noexcept { ++s_live; }
        ~FrameCount() { --s_live; }
        FrameCount(const FrameCount &) = delete;
        FrameCount &operator=(const FrameCount &) = delete;
    };
    static inline long long s_live = 0;

    struct promise_type
    {
        FrameCount counted;
        Task get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};

// A coroutine that another one awaits (co_await sub()); started when awaited,
// it resumes its caller when it returns.
class [[nodiscard]] Co
{
public:
    struct promise_type
    {
        Task::FrameCount counted;
        std::coroutine_handle<> continuation;
        Co get_return_object() noexcept
        {
            return Co{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final
        {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    Co(Co &&other) noexcept : m_h(std::exchange(other.m_h, {})) {}
    Co(const Co &) = delete;
    ~Co()
    {
        if (m_h)
            m_h.destroy();
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept
    {
        m_h.promise().continuation = caller;
        return m_h;
    }
    void await_resume() const noexcept {}

private:
    explicit Co(std::coroutine_handle<promise_type> h) : m_h(h) {}
    std::coroutine_handle<promise_type> m_h;
};

// The drawing loops once yielded to the GUI after every segment, and a machine of
// their day took about 0.1 ms per yield; so each yield of a paced loop counts as
// this much display time, and the spirals run at the same speed on every machine.
inline constexpr double kYieldSliceMs = 0.1;
// Paced loops run in one batch per screen frame (at most 60 a second).
inline constexpr int kFrameMs = 17;
// After a stall (a modal box) the pace catches up at most this many slices at once.
inline constexpr long long kMaxBatchSlices = 1000;

// Owns the suspended loops of one window. A loop that waits for a flag parks
// here with co_await nextEvent() and is resumed after the next timer tick (or
// kick()), the only moments a flag can change; so waiting costs no processor
// time. Before the host goes away, its owner raises the stop flag and calls
// drain(), so that the loops unwind as they would have on their own.
//
// A drawing loop yields with co_await nextSlice(): once per frame the host
// resumes it with the slices that the time since the pace began allows, and
// inside that batch each further yield returns at once until they are used up.
// A batch ends before a timer falls due when its next slice could last past the
// deadline, judged by the longest slices of the last batches.
// Between batches the loop is parked and the process sleeps; timers and input
// are handled between batches. A timer tick that finds no slice due lends one,
// so that a loop sees a flag the tick changed without waiting for the frame.
class CoroutineHost
{
public:
    explicit CoroutineHost(Runtime &rt);
    ~CoroutineHost();
    CoroutineHost(const CoroutineHost &) = delete;
    CoroutineHost &operator=(const CoroutineHost &) = delete;

    struct NextEvent
    {
        CoroutineHost *host;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { host->park(h); }
        void await_resume() const noexcept {}
    };
    NextEvent nextEvent() { return {this}; }

    struct NextSlice
    {
        CoroutineHost *host;
        bool await_ready() const noexcept { return host->takeSlice(); }
        void await_suspend(std::coroutine_handle<> h) { host->parkPaced(h); }
        void await_resume() const noexcept {}
    };
    NextSlice nextSlice() { return {this}; }

    // Called after each frame's batch (the window repaints what the batch drew).
    void setFrameListener(std::function<void()> fn) { m_onFrame = std::move(fn); }
    // Slices taken since the host was made; for measurements.
    long long slicesTaken() const { return m_slicesTotal; }

    // Something other than a timer changed a flag the loops test.
    void kick();
    // Resumes every parked loop now (at most a few rounds); loops still parked
    // afterwards are abandoned. When none is left, the pace ends.
    void drain();

private:
    void park(std::coroutine_handle<> h);
    void parkPaced(std::coroutine_handle<> h);
    bool takeSlice() noexcept;
    void resumeParked();
    // Resumes every loop of the queue; false when the host went away meanwhile.
    bool resumeAll(std::vector<std::coroutine_handle<>> &queue);
    void runBatch();
    void onFrame();

    Runtime &m_rt;
    int m_listener = 0;
    bool m_resumePosted = false;
    std::vector<std::coroutine_handle<>> m_parked;
    std::vector<std::coroutine_handle<>> m_paced;
    VbTimer m_frame;
    std::function<void()> m_onFrame;
    bool m_paceRunning = false;
    double m_paceOrigin = 0;    // when the current pace began, ms
    double m_lastBatchAt = 0;   // when the last batch ran, ms
    long long m_slicesUsed = 0; // since m_paceOrigin
    long long m_budget = 0;     // slices the running batch may still take
    // The longest slice of the running batch and of the one before, ms (a slice
    // runs from one yield to the next), and when the running slice began.
    double m_sliceMs = 0, m_lastSliceMs = 0, m_sliceFrom = 0;
    bool m_inBatch = false;
    long long m_slicesTotal = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vlq
