/*
 * Polls a request against a deadline counted from construction, so time spent before the first
 * wait uses up the limit too.
 */
#include "music/TimeoutAsyncOperationHelper.h"

#include "core/TimeMgr.h"

double TimeoutAsyncOperationHelper::NowMs() { return TimeMgr::GameClock().realtimeSinceStartup() * 1000.0; }

TimeoutAsyncOperationHelper::TimeoutAsyncOperationHelper(std::shared_ptr<eng::net::HttpRequest> request,
                                                         double timeoutMs)
    : _BeginTime(NowMs()), _TimeoutMS(timeoutMs), request_(std::move(request)) {}

bool TimeoutAsyncOperationHelper::Finished() {
    // Tested before the clock, so a request that is done by the deadline is not marked as timed
    // out.
    if (request_ && request_->isDone()) return true;
    if (NowMs() - _BeginTime >= _TimeoutMS) {
        IsTimeout = true;
        return true;
    }
    return false;
}

WaitUntil TimeoutAsyncOperationHelper::Wait() {
    return WaitUntil{[this] { return Finished(); }};
}
