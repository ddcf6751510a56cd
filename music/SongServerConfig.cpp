#include "music/SongServerConfig.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "libs/songserver/song_server.h"

namespace fs = std::filesystem;

namespace {

std::optional<SongServerEndpoint> gEndpoint;
std::unique_ptr<songserver::SongServer> gServer;

// The generator writes the song set beside the packed resources: <build>/songserver.
fs::path SongSetRoot() {
    const std::string configured = eng::Settings::Get<std::string>("songServerRoot", "");
    if (!configured.empty()) return configured;
    const fs::path beside = eng::Resources::base().parent_path() / "songserver";
    std::error_code ec;
    if (!eng::Resources::base().empty() && fs::is_directory(beside, ec)) return beside;
#ifdef LANESHOT_BUILD_SONGSERVER
    return LANESHOT_BUILD_SONGSERVER;
#else
    return beside;
#endif
}

// A time limit setting in ms: a whole number from 0 (off) to a day; anything else keeps the
// default, with a warning.
long Limit(const char* key, long def) {
    if (!eng::Settings::Has(key)) return def;
    const double v = eng::Settings::Get<double>(key, -1);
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
    if (!(v >= 1 && v <= 4294967296.0)) {
        eng::Log::Alert(eng::LogLevel::Warning, std::string("settings: ") + key + " must be a number of bytes from 1 to 4294967296; using " +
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
    if (gEndpoint) return *gEndpoint;
    SongServerEndpoint e;
    e.key = eng::Settings::Get<std::string>("signingKey", kDefaultKey);
    e.baseUrl = eng::Settings::Get<std::string>("songServerBaseUrl", "");
    e.timeUrl = eng::Settings::Get<std::string>("timeServiceUrl", "");
    e.stallMs = Limit("downloadStallMs", e.stallMs);
    e.timeoutMs = Limit("downloadTimeoutMs", e.timeoutMs);
    e.maxBytes = ByteLimit("downloadMaxBytes", e.maxBytes);
    if (e.baseUrl.empty()) {
        songserver::Options o;
        o.root = SongSetRoot();
        o.key = e.key;
        auto server = std::make_unique<songserver::SongServer>(o);
        std::string error;
        if (server->Start(&error)) {
            e.baseUrl = server->baseUrl();
            if (e.timeUrl.empty()) e.timeUrl = server->timeUrl();
            eng::Log::Info("song server: serving " + o.root.string() + " at " + e.baseUrl);
            gServer = std::move(server);
        } else {
            eng::Log::Error("song server: cannot start (" + error + "); songs cannot be downloaded");
        }
    } else if (e.baseUrl.back() != '/') {
        e.baseUrl.push_back('/');
    }
    gEndpoint = std::move(e);
    return *gEndpoint;
}

songserver::SongServer* SongServerConfig::Embedded() { return gServer.get(); }

void SongServerConfig::Reset() {
    gEndpoint.reset();
    gServer.reset();
}
