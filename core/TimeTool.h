#pragma once
// Unix-second stamps and the new-day test; zero padding for counters.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class TimeTool {
public:
    static constexpr int Hour_24 = 60;
    static constexpr int Hour = 3600;
    // Every read of the wall clock in the game goes through these two.
    static std::int64_t ToTimestamp();
    static std::int64_t ToMillTimestamp();
    // Puts another wall clock in place (milliseconds since 1970 UTC); null: the system's.
    // Tests use it to stand on a chosen date; the time zone is the process's (TZ).
    static void SetClock(std::function<std::int64_t()> nowMs);
    // Local date-time of a ToTimestamp value.
    static std::tm StampToDate(std::int64_t stamp);
    // Whether a new day has begun since lastStamp: today's local date against the stamp's.
    static bool ISHour_24(std::int64_t lastStamp);
    // The same test against an explicit "now" (tests).
    static bool ISHour_24(std::int64_t lastStamp, std::int64_t nowStamp);
};

class MathTools {
public:
    static std::string KeepThree(long long n);
};
