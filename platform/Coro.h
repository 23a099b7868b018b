#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

namespace vlq {

class Runtime;

// A coroutine started at once and never awaited: the long loops of the display
// are written as these, suspended at each point where they let the GUI run.
struct Task
{
    struct promise_type
    {
        Task get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};

// Owns the suspended loops of one window. A loop that waits for a flag parks
// here with co_await nextEvent() and is resumed after the next timer tick (or
// kick()), the only moments a flag can change; so waiting costs no processor
// time. Destroying the host destroys the loops still parked.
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
    bool hasParked() const { return !m_parked.empty(); }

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
