/*
 * Fetches integer settings over HTTP and hands them to the A/B test controller. InitializeRemote
 * fills the defaults and sends the request; Update, run on the Share lane, polls it and passes a
 * finished one to FetchComplete, which checks the answer with ParseAnswer and on success stores
 * the values and sets Activate. ApplyGroups then feeds GetValue to ABTestCtrl once. While no fetch
 * has succeeded, Activate stays false, GetValue answers 99 and the groups are left alone.
 */
#include "services/FireBaseRemote.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <iterator>

#include "core/TimeMgr.h"
#include "data/ABTestCtrl.h"
#include "data/FireBaseMgr.h"
#include "data/InstallId.h"
#include "engine/log.h"
#include "engine/net/http.h"
#include "engine/settings.h"
#include "libs/remoteconfig/remote_config.h"

namespace {

// The keys the game reads: those with a default, and two read without one.
constexpr const char* kKnownKeys[] = {"ExpertMd", "BattlePs", "EquipEt",          "CoinGt",
                                      "RemoteGM", "Archive",  "Get_NewbieReward", "Default_Useweapon"};

// A setting outside 1 to 600000 falls back to 5000 and is not clamped: 0 gives 5000, 600000 is
// kept.
long TimeoutMs() {
    const double v = eng::Settings::Get<double>("remoteConfigTimeoutMs", 5000);
    return v >= 1 && v <= 600000 ? static_cast<long>(v) : 5000;
}

std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

}  // namespace

FireBaseRemote::FireBaseRemote() {
    // TimeMgr has to exist by now: without it Update is not registered here and a sent request
    // waits until something else calls Update.
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int, float) { Update(); });
}

FireBaseRemote::~FireBaseRemote() = default;

const char* FireBaseRemote::FetchStatusName(FetchStatus s) {
    switch (s) {
        case FetchStatus::Pending: return "pending";
        case FetchStatus::Success: return "success";
        case FetchStatus::Failure: return "failure";
        case FetchStatus::None: break;
    }
    return "none";
}

void FireBaseRemote::SetDefaults() {
    // Archive defaults to the A/B version as it stands at this moment; the other keys get 99, the
    // number GetValue also returns for a key without a value.
    const int version = ABTestCtrl::Instance().version;
    defaults_ = {{"ExpertMd", 99}, {"BattlePs", 99}, {"EquipEt", 99},
                 {"CoinGt", 99},   {"RemoteGM", 99}, {"Archive", version}};
}

void FireBaseRemote::InitializeRemote() {
    SetDefaults();
    FetchDataAsync();
}

// Returns an empty string only when the bundled server cannot start; FetchDataAsync turns that
// into a failed fetch.
std::string FireBaseRemote::ResolveUrl() {
    std::string url = eng::Settings::Get<std::string>("remoteConfigUrl", "");
    if (url.empty()) {
        // The bundled server, over the configured file or nothing.
        remoteconfig::Config config = *remoteconfig::Config::Parse("{}", nullptr);
        const std::string file = eng::Settings::Get<std::string>("remoteConfigFile", "");
        if (!file.empty()) {
            std::string why;
            // A file that cannot be loaded costs only its values: config stays the empty object
            // parsed above, and the server still starts and answers with it.
            if (auto c = remoteconfig::Config::Load(file, &why))
                config = std::move(*c);
            else
                eng::Log::Warning("remote config: " + why + "; serving no remote values");
        }
        // Kept in a member because the server has to go on running until the asynchronous request
        // has been answered.
        bundled_ = std::make_unique<remoteconfig::ConfigServer>(std::move(config));
        std::string why;
        if (!bundled_->Start(&why)) {
            eng::Log::Error("remote config: cannot start the bundled server (" + why + ")");
            bundled_.reset();
            return "";
        }
        url = bundled_->url();
    }
    // An address that already carries a query gets "&install=", one without gets "?install=".
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "install=" + InstallId::Get();
}

void FireBaseRemote::FetchDataAsync() {
    // FetchComplete resets request_, so this holds off a second fetch only while one is still
    // open.
    if (request_) return;  // one fetch per start
    // A bundled server left from an earlier fetch is stopped before ResolveUrl can put a new one
    // in its place.
    if (bundled_) bundled_->Stop();
    url_ = ResolveUrl();
    lastFetchStatus = FetchStatus::Pending;
    // There is no request on this path; FetchComplete counts the null request_ as a fault, logs it
    // and returns early.
    if (url_.empty()) {
        lastFetchStatus = FetchStatus::Failure;
        FetchComplete();
        return;
    }
    eng::net::HttpOptions o;
    o.timeoutMs = TimeoutMs();
    // One setting feeds both limits. The body limit below is 1 << 20 = 1048576 bytes.
    o.stallMs = o.timeoutMs;
    o.maxBodyBytes = 1 << 20;
    request_ = eng::net::HttpRequest::Get(url_, o);
    request_->Send();
    started_ = true;
}

void FireBaseRemote::FetchComplete() {
    // Any status other than 200 is a fault, even another success code such as 204, because only a
    // 200 body is parsed.
    const bool faulted = !request_ || request_->isNetworkError() || request_->responseCode() != 200;
    Answer answer;
    if (!faulted) {
        answer = ParseAnswer(request_->body());
        if (!answer.skipped.empty())
            eng::Log::Warning("remote config: ignored " + answer.skipped + "; those keys keep their defaults");
    }
    const std::string& problem = answer.problem;
    if (faulted) {
        eng::Log::Error("______________AB     FetchComplete Fetch encountered an error.");
        if (request_ && !request_->error().empty())
            eng::Log::Warning("remote config: " + url_ + ": " + request_->error() + "; the stored values stay");
        else if (request_)
            eng::Log::Warning("remote config: " + url_ + " answered " + std::to_string(request_->responseCode()) +
                              "; the stored values stay");
    } else {
        eng::Log::Error("______________AB      Fetch completed successfully!");
    }
    if (!problem.empty()) eng::Log::Warning("remote config: " + problem + "; the stored values stay");
    // Failure has two sources, the transfer and the content: a 200 whose body is not a JSON object
    // fails too. Skipped keys alone do not make a fetch fail.
    lastFetchStatus = faulted || !problem.empty() ? FetchStatus::Failure : FetchStatus::Success;
    eng::Log::Error(std::string("featchTask::::") + FetchStatusName(lastFetchStatus));
    // Must happen on both outcomes: a finished request left in place would be taken again by every
    // following Update.
    request_.reset();
    if (lastFetchStatus == FetchStatus::Failure) {
        eng::Log::Error("___   Failure   ___________AB ");
        return;
    }
    fetched_ = std::move(answer.values);
    // The values and Activate are set before RemoteActivated, since the gateway calls ApplyGroups,
    // which returns at once while Activate is false and otherwise reads fetched_ through GetValue.
    Activate = true;
    fetchTime_ = Now();
    // The event cache closes: held events go out with the groups now in force.
    FireBaseMgr::Instance().RemoteActivated();
    eng::Log::Error("___   Success   ___________AB True");
    eng::Log::Info("FetchComplete Remote data loaded and ready (last fetch time " + fetchTime_ + ").");
}

FireBaseRemote::Answer FireBaseRemote::ParseAnswer(std::string_view body) {
    Answer a;
    // With exceptions turned off, a syntax error comes back as a discarded value, which is tested
    // before anything is read from it.
    const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        a.problem = doc.is_discarded() ? "the answer is not JSON" : "the answer is not a JSON object";
        return a;
    }
    for (const auto& [key, v] : doc.items()) {
        const bool known = std::find(std::begin(kKnownKeys), std::end(kKnownKeys), key) != std::end(kKnownKeys);
        // The range is checked in 64 bits before narrowing to int, so a large number is skipped
        // and does not wrap: 3000000000 is above INT_MAX and is reported as "(not an integer)". A
        // value written 5.0 is parsed as a float and skipped as well.
        const bool integer = v.is_number_integer() && (v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT_MAX
                                                                              : v.get<std::int64_t>() >= INT_MIN &&
                                                                                    v.get<std::int64_t>() <= INT_MAX);
        if (known && integer)
            a.values[key] = v.get<int>();
        else
            a.skipped += (a.skipped.empty() ? "" : ", ") + key + (known ? " (not an integer)" : " (unknown)");
    }
    return a;
}

bool FireBaseRemote::FetchSettled() const { return !request_ || request_->isDone(); }

int FireBaseRemote::GetValue(const std::string& _param) const {
    // Our desktop build counts as a supported platform.
    if (!Activate) return 99;
    // Fetched beats default. If the answer held only ExpertMd = 1, ExpertMd gives 1, CoinGt gives
    // its default 99, and Get_NewbieReward, which has neither, falls through to the final 99.
    if (auto it = fetched_.find(_param); it != fetched_.end()) return it->second;
    if (auto it = defaults_.find(_param); it != defaults_.end()) return it->second;
    return 99;
}

void FireBaseRemote::Update() {
    // Completion comes first, so values that arrive in this frame are applied in the same call.
    if (request_ && request_->isDone()) FetchComplete();
    ApplyGroups();
}
void FireBaseRemote::ApplyGroups() {
    if (!Activate || applied_) return;
    // Set before the call, so a nested ApplyGroups returns above and the groups are applied once.
    applied_ = true;
    ABTestCtrl::Instance().InitABTestTwo([this](const std::string& key) { return GetValue(key); });
}

nlohmann::json FireBaseRemote::Describe() const {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, v] : defaults_) values[key] = {{"value", v}, {"from", "default"}};
    // Runs after the defaults so that a fetched value overwrites the default entry of the same
    // key.
    for (const auto& [key, v] : fetched_) values[key] = {{"value", v}, {"from", "fetched"}};
    const ABTestCtrl* ab = ABTestCtrl::InstanceOrNull();
    nlohmann::json inForce = nlohmann::json::object();
    if (ab) {
        const struct {
            const char* key;
            int value;
        } props[] = {
            {"Archive", ab->Archive}, {"ExpertMd", ab->ExpertMd}, {"EquipEt", ab->EquipEt}, {"CoinGt", ab->CoinGt}};
        for (const auto& p : props) {
            // 99 counts as no choice. A fetched ExpertMd of 1 is labelled "fetched"; a fetched 99
            // falls through to the default test, which also requires the default to equal the
            // value in force. An Archive default of 3 with 3 in force is "default", with 2 in
            // force it is "stored".
            const bool fetched = applied_ && fetched_.count(p.key) && fetched_.at(p.key) != 99;
            const bool isDefault = applied_ && !fetched && defaults_.count(p.key) && defaults_.at(p.key) != 99 &&
                                   defaults_.at(p.key) == p.value;
            inForce[p.key] = {{"value", p.value}, {"from", fetched ? "fetched" : isDefault ? "default" : "stored"}};
        }
    }
    return {{"fetch", FetchStatusName(lastFetchStatus)},
            {"activated", Activate},
            {"applied", applied_},
            {"url", url_},
            {"installId", InstallId::Get()},
            {"fetchTime", fetchTime_},
            {"values", values},
            {"inForce", inForce},
            {"group", ab ? ABTestName(ab->m_ABTest) : "Undefined"},
            {"groupText", ab ? ab->ABTestString() : "Undefined_"},
            {"testPanel", ab && ab->testPanelEnabled}};
}
