#include "music/Routine.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "engine/log.h"
#include "engine/time.h"

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("task failed: ") + e.what());
    } catch (...) {
        eng::Log::Error("task failed");
    }
}

bool Routine::Step() {
    if (done()) return true;
    promise_type& p = h_.promise();
    // Never twice in the frame it suspended in.
    if (p.suspendedFrame >= eng::Time::frameCount) return false;
    if (p.wait && !p.wait()) return false;
    // The routine may start other tasks and so move this holder; use only the handle now.
    const auto h = h_;
    h.resume();
    return h.done();
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = nullptr;
    h.promise().suspendedFrame = eng::Time::frameCount;
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    h.promise().wait = std::move(condition);
    h.promise().suspendedFrame = eng::Time::frameCount;
}

WaitUntil WaitForSeconds(double seconds) {
    const double until = eng::Time::time + seconds;
    return WaitUntil{[until] { return eng::Time::time >= until; }};
}

WaitUntil WaitRequest(std::shared_ptr<eng::net::HttpRequest> request) {
    return WaitUntil{[r = std::move(request)] { return !r || r->isDone(); }};
}
