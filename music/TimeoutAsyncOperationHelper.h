#pragma once
// Waits for a pending request with a time limit, as a task's wait condition: finished when
// the request is done or when _TimeoutMS or more has passed (then IsTimeout is set). It does
// not cancel the request. Time is the host's clock (virtual on the headless host).
#include <memory>

#include "engine/net/http.h"
#include "music/Routine.h"

class TimeoutAsyncOperationHelper {
public:
    TimeoutAsyncOperationHelper(std::shared_ptr<eng::net::HttpRequest> request, double timeoutMs);

    double _BeginTime;  // ms on the host clock at creation
    double _TimeoutMS;
    bool IsTimeout = false;

    // True once the wait is over; sets IsTimeout on the way.
    bool Finished();
    // co_await helper.Wait();
    WaitUntil Wait();

    static double NowMs();

private:
    std::shared_ptr<eng::net::HttpRequest> request_;
};
