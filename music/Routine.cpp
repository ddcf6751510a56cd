/*
 * Runs the coroutines behind Routine and recycles their frames. An awaiter's await_suspend stores
 * in the promise the current frame number and, if needed, a condition; Step later checks both
 * before resuming. The frame cache is shared by all routines and has no lock, so they must be
 * created and destroyed on one thread.
 */
#include "music/Routine.h"

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/TimeMgr.h"
#include "engine/log.h"

namespace {
// Each frame starts with a header holding its capacity; a spare frame serves any request
// that fits, the smallest that fits first.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::size_t kMaxSpare = 16;
struct FrameCache {
    void* spare[kMaxSpare];
    std::size_t count = 0;
};
FrameCache& Frames() {
    static FrameCache c;
    return c;
}
std::size_t& CapacityOf(void* block) { return *static_cast<std::size_t*>(block); }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    // Best fit: best equal to c.count means that no spare is large enough.
    FrameCache& c = Frames();
    std::size_t best = c.count;
    for (std::size_t i = 0; i < c.count; ++i)
        if (CapacityOf(c.spare[i]) >= size && (best == c.count || CapacityOf(c.spare[i]) < CapacityOf(c.spare[best])))
            best = i;
    void* block;
    if (best < c.count) {
        block = c.spare[best];
        // The last spare fills the gap, as order does not matter.
        c.spare[best] = c.spare[--c.count];
    } else {
        // Rounding up to a power of two makes reuse likelier: a request for 300 bytes gets 512,
        // which later serves one for 400.
        std::size_t capacity = 64;
        while (capacity < size) capacity *= 2;
        block = ::operator new(kHeader + capacity);
        CapacityOf(block) = capacity;
    }
    return static_cast<std::byte*>(block) + kHeader;
}

void Routine::promise_type::operator delete(void* frame, std::size_t) noexcept {
    void* block = static_cast<std::byte*>(frame) - kHeader;
    FrameCache& c = Frames();
    if (c.count < kMaxSpare)
        c.spare[c.count++] = block;
    else
        ::operator delete(block);
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the current exception to learn its type. Afterwards the coroutine reaches its
        // final suspend point, so Step reports it finished.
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
    if (p.suspendedFrame >= TimeMgr::GameClock().frameCount()) return false;
    if (p.wait && !p.wait()) return false;
    // The routine may start other tasks and so move this holder; use only the handle now.
    const auto h = h_;
    h.resume();
    return h.done();
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    // Clears the condition left by an earlier WaitUntil, which would otherwise still hold the
    // routine back.
    h.promise().wait = nullptr;
    h.promise().suspendedFrame = TimeMgr::GameClock().frameCount();
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    // Moves the condition out, so a named WaitUntil that has suspended once cannot be awaited
    // again.
    h.promise().wait = std::move(condition);
    h.promise().suspendedFrame = TimeMgr::GameClock().frameCount();
}

WaitUntil WaitForSeconds(double seconds) {
    // The deadline is fixed when this is called, not at the co_await.
    const double until = TimeMgr::GameClock().time() + seconds;
    return WaitUntil{[until] { return TimeMgr::GameClock().Reached(until); }};
}

WaitUntil WaitRequest(std::shared_ptr<eng::net::HttpRequest> request) {
    // A null request counts as done. The captured pointer keeps the request alive while it is
    // awaited.
    return WaitUntil{[r = std::move(request)] { return !r || r->isDone(); }};
}
