#pragma once
// Signed song and preview URLs: B + T + "/" + H + P + F, where B is the song server's base
// URL, T the 12-digit local time stamp YYYYMMDDHHMM, H = MD5(key + T + P + F), P the server
// directory and F the file name. A URL that fails its check is rebuilt once with a fixed
// stamp after asking the time service.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "music/IEnumeratorMgr.h"

using GetTimeCb = std::function<void(const std::string& time)>;
using GetTimeError = std::function<void()>;

struct TimeData {
    std::string t;  // milliseconds since 1970-01-01 UTC, decimal digits
};

struct GetTimeData {
    std::string api;
    std::string v;
    std::vector<std::string> ret;
    TimeData data;
};

class UrlPath : public Singleton<UrlPath> {
public:
    void Geturl(int songId, bool isServerTime, const GeturlCB& cb, const GeturlCBErr& cbErr, bool Audition);
    static std::string Md5Sum(std::string_view strToEncrypt);
    void GetServerTime(const GetTimeCb& cb, const GetTimeError& cbError);
    // Nothing when the text is not the time service's answer.
    static std::optional<GetTimeData> GetTimeDataByString(const std::string& data);
    // The first 10 characters as seconds since 1970, shifted to UTC+8; nothing when they are
    // not digits.
    static std::optional<std::tm> StampToDateTime(const std::string& time);

    // "{0:D2}{1:D2}{2:D2}{3:D2}{4:D2}" over year, month, day, hour, minute.
    static std::string FormatStamp(int year, int month, int day, int hour, int minute);
    // The stamp used after a failed check, whatever the time service said.
    static std::string FallbackStamp() { return FormatStamp(2088, 9, 9, 8, 6); }
    std::string SignedUrl(const std::string& stamp, int songId, bool audition) const;

    // The device's local date and time; tests put their own clock here.
    std::function<std::tm()> localNow = DeviceLocalTime;
    static std::tm DeviceLocalTime();
};
