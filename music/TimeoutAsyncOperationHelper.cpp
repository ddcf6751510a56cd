#include "music/TimeoutAsyncOperationHelper.h"

#include "engine/loop.h"

double TimeoutAsyncOperationHelper::NowMs() { return eng::FrameLoop::Get().clock().realtimeSinceStartup() * 1000.0; }

TimeoutAsyncOperationHelper::TimeoutAsyncOperationHelper(std::shared_ptr<eng::net::HttpRequest> request, double timeoutMs)
    : _BeginTime(NowMs()), _TimeoutMS(timeoutMs), request_(std::move(request)) {}

bool TimeoutAsyncOperationHelper::Finished() {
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
