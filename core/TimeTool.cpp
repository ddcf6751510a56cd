#include "core/TimeTool.h"

#include <chrono>
#include <cstdio>

namespace {
std::function<std::int64_t()>& Clock() {
    static std::function<std::int64_t()> clock;
    return clock;
}
}  // namespace

void TimeTool::SetClock(std::function<std::int64_t()> nowMs) { Clock() = std::move(nowMs); }

std::int64_t TimeTool::ToTimestamp() {
    const std::int64_t ms = ToMillTimestamp();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::int64_t TimeTool::ToMillTimestamp() {
    if (Clock()) return Clock()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::tm TimeTool::StampToDate(std::int64_t stamp) {
    const std::time_t t = static_cast<std::time_t>(stamp);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

bool TimeTool::ISHour_24(std::int64_t lastStamp) { return ISHour_24(lastStamp, ToTimestamp()); }

bool TimeTool::ISHour_24(std::int64_t lastStamp, std::int64_t nowStamp) {
    // Both dates local: today's UTC date against a local one made every evening west of UTC
    // (every morning east of it) a new day for a stamp a second old.
    const std::tm now = StampToDate(nowStamp);
    const std::tm then = StampToDate(lastStamp);
    // Three separate tests, in this order.
    if (now.tm_year > then.tm_year) return true;
    if (now.tm_mon > then.tm_mon) return true;
    if (now.tm_mday > then.tm_mday) return true;
    return false;
}

std::string MathTools::KeepThree(long long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03lld", n);
    return buf;
}
