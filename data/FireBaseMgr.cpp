/*
 * Names analytics events and either sends them or holds them in two capped lists while cacheOpen
 * is set. InitFireBase opens the holding phase and asks the service for its state, ServiceChecked
 * allows sending, and RemoteActivated ends the holding. The next Update then applies the test
 * groups once and releases the held events, unprefixed ones first. LoginEvent adds a day and group
 * prefix; LogEventNoPrefix only strips spaces.
 */
#include "data/FireBaseMgr.h"

#include <algorithm>

#include "core/AppConstant.h"
#include "core/CommonComs.h"
#include "core/MainScript.h"
#include "core/TimeMgr.h"
#include "data/ABTest.h"
#include "data/LogEventData.h"
#include "data/UserData.h"
#include "engine/analytics.h"
#include "engine/log.h"

namespace {

std::string VersionDigits() {
    std::string v = AppConstant::Version;
    v.erase(std::remove(v.begin(), v.end(), '.'), v.end());
    return v;
}

// At kCacheMax entries the oldest is dropped to make room for the new one.
void PushCapped(std::vector<std::string>& list, const std::string& s) {
    if (list.size() >= FireBaseMgr::kCacheMax) list.erase(list.begin());
    list.push_back(s);
}

}  // namespace

std::string StripSpaces(std::string name) {
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

void FireBaseMgr::Warn(const std::string& line) {
    // The test panel's switch silences the gateway's lines; it never stops an event.
    if (CommonComs::MainScript && !CommonComs::MainScript->FireBaseLog) return;
    eng::Log::Warning(line);
}

// The groupText hook wins when set. In the Archive group the version passes through stoi, which
// drops leading zeros: "0.1.2" becomes "012" and then "Archive12_".
std::string FireBaseMgr::GroupText() {
    if (groupText) return groupText();
    const ::ABTest g = UserDataCtrl::Instance().GetABString();
    if (g == ::ABTest::Archive) return "Archive" + std::to_string(std::stoi(VersionDigits())) + "_";
    return std::string(ABTestName(g)) + "_";
}

// The name is kept in sent_ even when there is no service to take it.
void FireBaseMgr::Send(const std::string& name) {
    Warn("______FireBase ___UP ____Log___________    " + name);
    sent_.push_back(name);
    if (eng::AnalyticsService* s = eng::Analytics::service()) s->LogEvent(name);
}

void FireBaseMgr::LoginEvent(const std::string& _logEvent) {
    // Always asked, held back or not: it is what notices that a later day has begun.
    const bool first = LogEventDataCtrl::Instance().IsFirstDay();
    if (cacheOpen) {
        // Held without its prefix, which is built on release, when the test groups have been
        // applied.
        AddLogCache(_logEvent);
        return;
    }
    const std::string name = StripSpaces(std::string(first ? "New_" : "Old_") + GroupText() + _logEvent);
    if (isInit_) Send(name);
    Warn("FireBase Log - Android   : " + name);
}

void FireBaseMgr::LogEventNoPrefix(const std::string& _logEvent) {
    if (cacheOpen) {
        AddLogCacheTwo(_logEvent);
        return;
    }
    if (isInit_) Send(StripSpaces(_logEvent));
}

void FireBaseMgr::LogABTestSuccess(const std::string& str) {
    if (cacheOpen)
        AddLogCacheTwo(str);
    else
        LogEventNoPrefix(str);
}

void FireBaseMgr::AddLogCache(const std::string& str) {
    PushCapped(logCach, str);
    Warn("缓存了点_" + str);
}

void FireBaseMgr::AddLogCacheTwo(const std::string& str) {
    PushCapped(logCachTwo, str);
    Warn("缓存了点_" + str);
}

// The list is emptied first, because LogEventNoPrefix puts an event back into logCachTwo while
// cacheOpen is set, which would change the list under the loop.
void FireBaseMgr::LogAllCacheTwo() {
    std::vector<std::string> held;
    held.swap(logCachTwo);
    for (const auto& s : held) LogEventNoPrefix(s);
}

// Hands the held events to the replay hook if there is one; otherwise queues them in paced_, which
// Update passes on one per call.
void FireBaseMgr::LogAllCache() {
    std::vector<std::string> held;
    held.swap(logCach);
    if (held.empty()) return;
    auto send = [](const std::string& n) { FireBaseMgr::Instance().LoginEvent(n); };
    if (replay)
        replay(std::move(held), send);
    else
        paced_.insert(paced_.end(), held.begin(), held.end());
}

void FireBaseMgr::InitFireBase() {
    if (initGroups) initGroups();
    eng::AnalyticsService* service = eng::Analytics::service();
    // No service on this platform: events stay held back.
    if (!service) return;
    cacheOpen = true;
    // registered_ keeps a repeated InitFireBase from adding a second Update per tick.
    if (!registered_ && TimeMgr::Instance) {
        registered_ = true;
        TimeMgr::Instance->AddEvent(TimeState::Share, [](int, float) { FireBaseMgr::Instance().Update(); });
    }
    service->CheckDependencies([](const std::string& result) { FireBaseMgr::Instance().ServiceChecked(result); });
}

// Any result but "available" returns before RemoteActivated can clear cacheOpen, so events go on
// being held.
void FireBaseMgr::ServiceChecked(const std::string& result) {
    eng::Log::Error(" Firebase Init  ----》  ");
    if (result != "available") {
        eng::Log::Error("Could not resolve all Firebase dependencies: " + result);
        return;
    }
    isInit_ = true;
    eng::Log::Error("firebase   实例成功");
    LogABTestSuccess("Version" + VersionDigits());
    LogABTestSuccess("Version" + std::to_string(std::stoi(VersionDigits())) +
                     (LogEventDataCtrl::Instance().IsFirstDay() ? "_New" : "_Old"));
    if (startRemote)
        startRemote();
    else
        RemoteActivated();
}

void FireBaseMgr::RemoteActivated() {
    Activate = true;
    cacheOpen = false;
    // Only raises a flag; the event itself goes out from the next Update, which clears the flag in
    // the same step as it reads it.
    activatedEvent_ = true;
}

void FireBaseMgr::Update() {
    if (activatedEvent_.exchange(false)) LogEventNoPrefix("SuccesTest_________________________");
    if (!paced_.empty()) {
        const std::string name = paced_.front();
        paced_.erase(paced_.begin());
        LoginEvent(name);
    }
    if (!Activate || ABTest) return;
    ABTest = true;
    // Groups come first, since LoginEvent puts the group into the name on release. Events that
    // LogAllCache queues in paced_ start leaving with the next Update, as the paced step stands
    // above.
    if (applyGroups) applyGroups();
    LogAllCacheTwo();
    LogAllCache();
}
