#pragma once

#include <coroutine>
#include <exception>
#include <utility>
#include <memory>
#include <vector>

namespace vlq {

class Runtime;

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

// Owns the suspended loops of one window. A loop that waits for a flag parks
// here with co_await nextEvent() and is resumed after the next timer tick (or
// kick()), the only moments a flag can change; so waiting costs no processor
// time. Before the host goes away, its owner raises the stop flag and calls
// drain(), so that the loops unwind as they would have on their own.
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

    // Something other than a timer changed a flag the loops test.
    void kick();
    // Resumes every parked loop now (at most a few rounds); loops still parked
    // afterwards are abandoned.
    void drain();

private:
    void park(std::coroutine_handle<> h);
    void resumeParked();

    Runtime &m_rt;
    int m_listener = 0;
    bool m_resumePosted = false;
    std::vector<std::coroutine_handle<>> m_parked;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vlq
