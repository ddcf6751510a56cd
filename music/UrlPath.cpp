/*
 * Builds signed song URLs and reads the time service's answer. Geturl first signs with the local
 * clock and gives the URL to the task host to check. If that fails it calls itself with
 * isServerTime set, which asks the time service and then hands over a URL with the fixed stamp,
 * unchecked. The service's time must be present for this to succeed, but its value does not enter
 * the URL.
 */
#include "music/UrlPath.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/TimeTool.h"
#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/net/md5.h"
#include "music/SongServerConfig.h"

namespace {

std::string ServerDir(bool audition) { return audition ? "/mp3/reviewList/" : "/mp3/"; }
std::string FileName(int songId, bool audition) { return std::to_string(songId) + (audition ? "r.mp3" : ".mp3"); }

}  // namespace

std::tm UrlPath::DeviceLocalTime() { return TimeTool::StampToDate(TimeTool::ToTimestamp()); }

std::string UrlPath::FormatStamp(int year, int month, int day, int hour, int minute) {
    char buf[32];
    // %02d is a minimum width, so a four-digit year prints whole: 2088, 9, 9, 8, 6 gives
    // 208809090806.
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d", year, month, day, hour, minute);
    return buf;
}

std::string UrlPath::Md5Sum(std::string_view strToEncrypt) { return eng::net::Md5Hex(strToEncrypt); }

std::string UrlPath::SignedUrl(const std::string& stamp, int songId, bool audition) const {
    const SongServerEndpoint& server = SongServerConfig::Get();
    // The same string is hashed and appended, so both uses must stay identical. Preview 12 gives
    // /mp3/reviewList/12r.mp3; its leading slash separates it from the hash.
    const std::string path = ServerDir(audition) + FileName(songId, audition);
    return server.baseUrl + stamp + "/" + Md5Sum(server.key + stamp + path) + path;
}

void UrlPath::Geturl(int songId, bool isServerTime, const GeturlCB& cb, const GeturlCBErr& cbErr, bool Audition) {
    if (!cb) return;
    if (!isServerTime) {
        const std::tm now = localNow();
        // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
        const std::string url = SignedUrl(
            FormatStamp(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min), songId, Audition);
        eng::Log::Error("First  : " + url);
        IEnumeratorMgr* host = IEnumeratorMgr::Instance;
        if (!host) {
            if (cbErr) cbErr(songId);
            return;
        }
        // Passing true sends the retry down the time service branch, which runs no second check,
        // so a failing song cannot loop.
        host->CheckURL(songId, url, cb, [this, cb, cbErr, Audition](int id) { Geturl(id, true, cb, cbErr, Audition); });
        return;
    }
    GetServerTime(
        [this, songId, cb, Audition](const std::string&) { cb(songId, SignedUrl(FallbackStamp(), songId, Audition)); },
        [songId, cbErr] {
            if (cbErr) cbErr(songId);
        });
}

void UrlPath::GetServerTime(const GetTimeCb& cb, const GetTimeError& cbError) {
    IEnumeratorMgr* host = IEnumeratorMgr::Instance;
    if (!host) {
        if (cbError) cbError();
        return;
    }
    host->GetServerTime(SongServerConfig::Get().timeUrl,
                        [cb, cbError](const std::shared_ptr<eng::net::HttpRequest>& request) {
                            if (!request) {
                                eng::Log::Info("失败");
                                if (cbError) cbError();
                                return;
                            }
                            if (request->isNetworkError() || request->responseCode() != 200) {
                                if (cbError) cbError();
                                return;
                            }
                            auto answer = GetTimeDataByString(request->body());
                            if (!answer) {
                                if (cbError) cbError();
                                return;
                            }
                            if (cb) cb(answer->data.t);
                        });
}

std::optional<GetTimeData> UrlPath::GetTimeDataByString(const std::string& data) {
    std::string why;
    auto parsed = eng::ParseJson(data, "time service answer", &why);
    if (!parsed) {
        eng::Log::Warning(why);
        return std::nullopt;
    }
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return std::nullopt;
    GetTimeData out;
    // A missing or non-string field reads as empty instead of throwing. Only an empty data.t
    // rejects the answer later; api, v and ret may be absent.
    auto str = [](const nlohmann::json& o, const char* key) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    out.api = str(j, "api");
    out.v = str(j, "v");
    if (auto it = j.find("ret"); it != j.end() && it->is_array())
        for (const auto& r : *it)
            if (r.is_string()) out.ret.push_back(r.get<std::string>());
    auto d = j.find("data");
    if (d == j.end() || !d->is_object()) return std::nullopt;
    out.data.t = str(*d, "t");
    if (out.data.t.empty()) return std::nullopt;
    return out;
}

std::optional<std::tm> UrlPath::StampToDateTime(const std::string& time) {
    // Ten digits are whole seconds, so a 13-digit millisecond stamp is simply cut: 1700000000123
    // is read as 1700000000.
    if (time.size() < 10) return std::nullopt;
    std::time_t secs = 0;
    for (int i = 0; i < 10; ++i) {
        const char c = time[static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return std::nullopt;
        secs = secs * 10 + (c - '0');
    }
    // 8 hours of 3600 s. gmtime_r applies no zone of its own, so the shifted value yields UTC+8
    // fields: ten zeros give 1970-01-01 08:00.
    secs += 28800;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return tm;
}
