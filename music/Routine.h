#pragma once
// A resumable task: a C++20 coroutine that the task host (IEnumeratorMgr) resumes on the main
// thread. It runs at once up to its first co_await, then resumes on a later frame when what it
// awaits is ready:
//   co_await NextFrame{};                 the next frame
//   co_await until;                       the first frame on which until.condition holds
//                                         (a named WaitUntil: GCC 12 mishandles a lambda
//                                         temporary inside co_await)
//   co_await WaitForSeconds(2.5);         after that much game time
//   co_await WaitRequest(request);        when the HTTP request is done
// Parameters of a routine must be taken by value: the routine outlives its caller's frame.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/net/http.h"

class Routine {
public:
    struct promise_type {
        std::function<bool()> wait;  // empty: resume on the next frame
        std::int64_t suspendedFrame = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // A routine that throws ends there; the error is logged, nothing escapes the host.
        void unhandled_exception();
        // Frames of finished routines are kept for reuse, so a delayed call during a run
        // allocates nothing once a routine at least as large has run before.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool done() const { return !h_ || h_.done(); }
    // Resumes the routine when what it awaits is ready; true once it has finished.
    bool Step();

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

// Game time, as the host measures it.
WaitUntil WaitForSeconds(double seconds);
WaitUntil WaitRequest(std::shared_ptr<eng::net::HttpRequest> request);
