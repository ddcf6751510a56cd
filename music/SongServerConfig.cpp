/*
 * Decides where songs are downloaded from and under which limits. The first call of Get reads the
 * settings, and without a usable base URL it starts the bundled server and takes the address from
 * that; the outcome is kept per context and returned by later calls. TransferOptions goes through
 * Get and so can start the server too, while Embedded only looks at what is there. CheckSettings
 * reports bad settings that Get passes over silently. Reset drops both endpoint and server.
 */
#include "music/SongServerConfig.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/context.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "libs/songserver/song_server.h"

namespace fs = std::filesystem;

namespace {

// The endpoint once resolved, and the bundled server when it runs.
struct Resolved {
    // Empty until Get has run; this, not the server, tells whether the settings were resolved.
    std::optional<SongServerEndpoint> endpoint;
    // Null when a configured URL is used or the server could not start.
    std::unique_ptr<songserver::SongServer> server;
};
Resolved& State() { return eng::Context::Current().Get<Resolved>(); }

// What is wrong with the configured base URL; empty when it can be used.
std::string BaseUrlProblem(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "is not a URL (it needs http:// or https://)";
    std::string s = url.substr(0, scheme);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s != "http" && s != "https") return "uses \"" + s + "\"; only http and https are fetched";
    const std::string rest = url.substr(scheme + 3);
    if (rest.empty() || rest.front() == '/' || rest.front() == ':') return "names no host";
    if (rest.find_first_of(" \t\r\n") != std::string::npos) return "holds a space or a line break";
    return {};
}

// The error_code overloads do not throw, so a path that cannot be examined is reported as a
// problem instead of ending the start.
std::string RootProblem(const std::string& root) {
    std::error_code ec;
    if (!fs::exists(root, ec)) return "does not exist";
    if (!fs::is_directory(root, ec)) return "is not a directory";
    return {};
}

// The song set lies beside the packed resources, in the build tree (<build>/songserver) as in
// the installed one (share/laneshot/songserver); never anywhere else, so an installed game
// reads nothing from the tree it was built in.
fs::path SongSetRoot() {
    // An unusable folder is passed over without a word, as CheckSettings gives the warning.
    const std::string configured = eng::Settings::Get<std::string>("songServerRoot", "");
    if (!configured.empty() && RootProblem(configured).empty()) return configured;
    return eng::Resources::base().parent_path() / "songserver";
}

// A time limit setting in ms: a whole number from 0 (off) to a day; anything else keeps the
// default, with a warning.
long Limit(const char* key, long def) {
    if (!eng::Settings::Has(key)) return def;
    const double v = eng::Settings::Get<double>(key, -1);
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // fallback of -1 lies outside the range as well.
    if (!(v >= 0 && v <= 86400000.0)) {
        eng::Log::Warning(std::string("settings: ") + key + " must be milliseconds from 0 to 86400000; using " +
                          std::to_string(def));
        return def;
    }
    return static_cast<long>(v);
}

// A byte count setting: a whole number from 1 to 4 GiB; anything else keeps the default, with
// a warning.
std::size_t ByteLimit(const char* key, std::size_t def) {
    if (!eng::Settings::Has(key)) return def;
    const double v = eng::Settings::Get<double>(key, -1);
    // Zero is refused here, unlike in Limit, where it turns the time limit off.
    if (!(v >= 1 && v <= 4294967296.0)) {
        eng::Log::Alert(eng::LogLevel::Warning, std::string("settings: ") + key +
                                                    " must be a number of bytes from 1 to 4294967296; using " +
                                                    std::to_string(def));
        return def;
    }
    return static_cast<std::size_t>(v);
}

}  // namespace

eng::net::HttpOptions SongServerConfig::TransferOptions() {
    const SongServerEndpoint& e = Get();
    eng::net::HttpOptions o;
    o.stallMs = e.stallMs;
    o.timeoutMs = e.timeoutMs;
    o.maxBodyBytes = e.maxBytes;
    return o;
}

const SongServerEndpoint& SongServerConfig::Get() {
    // Settings changed after the first call have no effect until Reset.
    if (State().endpoint) return *State().endpoint;
    SongServerEndpoint e;
    e.key = eng::Settings::Get<std::string>("signingKey", kDefaultKey);
    e.baseUrl = eng::Settings::Get<std::string>("songServerBaseUrl", "");
    if (!e.baseUrl.empty() && !BaseUrlProblem(e.baseUrl).empty()) e.baseUrl.clear();  // CheckSettings said why
    e.timeUrl = eng::Settings::Get<std::string>("timeServiceUrl", "");
    e.stallMs = Limit("downloadStallMs", e.stallMs);
    e.timeoutMs = Limit("downloadTimeoutMs", e.timeoutMs);
    e.maxBytes = ByteLimit("downloadMaxBytes", e.maxBytes);
    // True both for a URL that was not set and for one cleared above as unusable.
    if (e.baseUrl.empty()) {
        songserver::Options o;
        o.root = SongSetRoot();
        // The server gets the same key as the endpoint, so both sides work with one value.
        o.key = e.key;
        auto server = std::make_unique<songserver::SongServer>(o);
        std::string error;
        if (server->Start(&error)) {
            e.baseUrl = server->baseUrl();
            // A time service set by the player wins over the bundled one.
            if (e.timeUrl.empty()) e.timeUrl = server->timeUrl();
            eng::Log::Info("song server: serving " + o.root.string() + " at " + e.baseUrl);
            // The state must take ownership, or the server would be destroyed at the end of this
            // block.
            State().server = std::move(server);
        } else {
            // The endpoint is still stored, with an empty base URL, so later calls do not try to
            // start the server again.
            eng::Log::Error("song server: cannot start (" + error + "); songs cannot be downloaded");
        }
    } else if (e.baseUrl.back() != '/') {
        e.baseUrl.push_back('/');
    }
    State().endpoint = std::move(e);
    return *State().endpoint;
}

void SongServerConfig::CheckSettings() {
    const std::string url = eng::Settings::Get<std::string>("songServerBaseUrl", "");
    if (!url.empty())
        if (const std::string why = BaseUrlProblem(url); !why.empty())
            eng::Log::Alert(eng::LogLevel::Warning, "settings: songServerBaseUrl \"" + eng::ClipForLine(url, 120) +
                                                        "\" " + why +
                                                        "; songs come from the bundled song server instead");
    const std::string root = eng::Settings::Get<std::string>("songServerRoot", "");
    if (!root.empty())
        if (const std::string why = RootProblem(root); !why.empty())
            eng::Log::Alert(eng::LogLevel::Warning, "settings: songServerRoot \"" + eng::ClipForLine(root, 200) +
                                                        "\" " + why +
                                                        "; the bundled song server serves the built song set instead");
}

// Does not resolve anything, so it is null before the first Get. The state keeps ownership, and
// the pointer ends with Reset.
songserver::SongServer* SongServerConfig::Embedded() { return State().server.get(); }

// References returned by Get are invalid after this; the next Get reads the settings anew.
void SongServerConfig::Reset() {
    State().endpoint.reset();
    State().server.reset();
}

// The callback ignores its argument because Reset finds the state through the current context.
void SongServerConfig::Reserve(eng::Context& c) {
    c.Reserve<Resolved>("song server config", [](Resolved&) { Reset(); });
}
