#pragma once
// Run modes (a script, the bot's run) are straight-line code that waits for frames. A coroutine
// returning Task<T> writes `co_await eng::NextFrame{}` where it lets one frame run and gets back
// whether the game still runs; it runs another task to its end with `co_await Other(...)`.
// Nothing here turns frames: the frame loop resumes a run mode once per frame, in its drivers
// phase (FrameLoop::Run), so the mode's input is that frame's input.
//
// A task starts when it is first resumed or awaited. A task that lives across frames takes its
// arguments by value: a reference would outlive what it names once the caller returned. A task
// awaited where it is made may take references, since the awaiting expression holds them.
//
// Write a wait as its own statement - `const bool ok = co_await X;`, `if (const bool ok =
// co_await X; !ok)`, `co_return co_await X;` - never inside a condition or an operand of
// `||`/`&&`: GCC 12 miscompiles `if (!co_await X)` (the awaited task never runs) and evaluates
// a short-circuited co_await anyway.
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace eng {

namespace detail {

// What the tasks of one run share: the innermost task, waiting for a frame, and the answer to
// its wait.
struct TaskChain {
    std::coroutine_handle<> waiting;
    bool alive = true;
};

// The chain being resumed on this thread: a task awaited, or a wait begun, joins it.
inline thread_local TaskChain* resuming = nullptr;

}  // namespace detail

// Gives the frame back; true when that frame ran and the game goes on, false once it ended (it
// quit, or its frame cap was reached).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { detail::resuming->waiting = h; }
    bool await_resume() const noexcept { return detail::resuming->alive; }
};

template <class T>
class [[nodiscard]] Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct Final {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) const noexcept {
            const std::coroutine_handle<> c = h.promise().continuation;
            return c ? c : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    struct promise_type {
        detail::TaskChain chain;               // used when this is the top task
        std::coroutine_handle<> continuation;  // the task awaiting this one; none for the top one
        std::exception_ptr error;
        std::optional<T> value;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        Final final_suspend() noexcept { return {}; }
        void unhandled_exception() { error = std::current_exception(); }
        void return_value(T v) { value = std::move(v); }
    };

    Task() = default;
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }

    // For the one that drives a top task: runs it until it waits for a frame or ends. alive
    // answers its wait (whether the frame ran); true while the task still waits.
    bool Resume(bool alive = true) {
        if (done()) return false;
        detail::TaskChain& c = h_.promise().chain;
        c.alive = alive;
        const std::coroutine_handle<> next = c.waiting ? c.waiting : std::coroutine_handle<>(h_);
        c.waiting = {};
        detail::TaskChain* const outer = std::exchange(detail::resuming, &c);
        next.resume();
        detail::resuming = outer;
        return !h_.done();
    }
    // What the task returned, once done; rethrows what escaped it.
    T result() {
        if (h_.promise().error) std::rethrow_exception(h_.promise().error);
        return std::move(*h_.promise().value);
    }

    // Awaited by another task: this one runs in the same chain, to its end.
    struct Awaiter {
        Handle h;
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) const noexcept {
            h.promise().continuation = parent;
            return h;
        }
        T await_resume() const {
            if (h.promise().error) std::rethrow_exception(h.promise().error);
            return std::move(*h.promise().value);
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

private:
    explicit Task(Handle h) : h_(h) {}
    Handle h_;
};

// Drives a top task with a frame function of the caller's (tests and tools that turn their own
// frames; the game turns them in FrameLoop::Run). frame() runs one frame, false once the game
// ended. Returns what the task returned.
template <class T, class Frame>
T DriveTask(Task<T>& task, Frame&& frame) {
    bool alive = true;
    while (task.Resume(alive)) alive = frame();
    return task.result();
}

}  // namespace eng
