/*
 * Turns a JSON config into integers for each player and serves them over HTTP. Parse checks the
 * text and keeps, per key, a default value and slices of the 10000 buckets; ValuesFor hashes the
 * install id into a bucket and finds the slice it falls in. Both the route and the local server
 * answer through ValuesFor, and neither changes the config once it serves.
 */
#include "libs/remoteconfig/remote_config.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/storage.h"
#include "libs/songserver/http_front.h"

namespace remoteconfig {

namespace {

// Unsigned values are compared on their own because one above the signed 64-bit range would turn
// negative if read as int64. So 3000000000 is refused, and so is 1.0, which JSON parsing keeps as
// a float.
bool IsInt(const nlohmann::json& v) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    const auto i = v.get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}

}  // namespace

// Depends on nothing but the bytes of the id. Changing a constant or a shift would move players to
// other groups. An empty id is valid and has a fixed bucket too.
int Bucket(std::string_view installId) {
    // FNV-1a, then a 64-bit finaliser so that ids differing in one character spread evenly.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // Unsigned, since a signed char above 127 would be sign-extended and change the upper bits of
    // the hash.
    for (unsigned char c : installId) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return static_cast<int>(h % 10000);
}

// Stops at the first problem and returns no partial config; error may be null.
std::optional<Config> Config::Parse(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Config> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The last argument turns exceptions off: bad text yields a discarded value, tested next.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return fail("not JSON");
    if (!doc.is_object()) return fail("not a JSON object of keys and values");
    Config c;
    for (const auto& [key, v] : doc.items()) {
        const std::string where = "key \"" + key + "\": ";
        if (key.empty()) return fail("an empty key");
        Rule r;
        if (IsInt(v)) {
            r.otherwise = v.get<int>();
        } else if (v.is_object()) {
            for (const auto& [field, _] : v.items())
                if (field != "rollout" && field != "else")
                    return fail(where + "unknown field \"" + field + "\" (rollout, else)");
            // The contains test must come first, because operator[] on a const object requires the
            // key to exist.
            if (!v.contains("else") || !IsInt(v["else"])) return fail(where + "\"else\" must be an integer");
            r.otherwise = v["else"].get<int>();
            if (!v.contains("rollout") || !v["rollout"].is_array())
                return fail(where + "\"rollout\" must be a list of [PERCENT, VALUE]");
            int total = 0;
            for (const auto& s : v["rollout"]) {
                if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !IsInt(s[1]))
                    return fail(where + "each rollout entry must be [PERCENT, VALUE] with an integer VALUE");
                const double pct = s[0].get<double>();
                if (!(pct >= 0 && pct <= 100)) return fail(where + "a rollout percentage must be from 0 to 100");
                // Rounded and not cut off: 0.29 * 100 is slightly below 29 in floating point and
                // would lose a bucket. 12.5 gives 1250.
                const int share = static_cast<int>(std::lround(pct * 100));
                total += share;
                if (total > 10000) return fail(where + "the rollout percentages add up to more than 100");
                r.slices.emplace_back(share, s[1].get<int>());
            }
        } else {
            return fail(where + "must be an integer or {\"rollout\": [[PERCENT, VALUE], ...], \"else\": VALUE}");
        }
        c.rules_[key] = std::move(r);
    }
    return c;
}

std::optional<Config> Config::Load(const std::filesystem::path& file, std::string* error) {
    const auto text = eng::ReadFile(file);
    if (!text) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::string why;
    auto c = Parse(*text, &why);
    if (!c && error) *error = file.string() + ": " + why;
    return c;
}

nlohmann::json Config::ValuesFor(std::string_view installId) const {
    const int bucket = Bucket(installId);
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, r] : rules_) {
        int value = r.otherwise;
        int upTo = 0;
        // Slices lie end to end from bucket 0. With shares 3000 and 3000, bucket 4500 fails 4500 <
        // 3000, passes 4500 < 6000 and gets the second value; bucket 6000 keeps the default. A
        // share of 0 matches nobody.
        for (const auto& [share, v] : r.slices) {
            upTo += share;
            if (bucket < upTo) {
                value = v;
                break;
            }
        }
        out[key] = value;
    }
    return out;
}

// The handler holds its own shared_ptr, so the config lives as long as the route. A request
// without "install" is answered as for an empty id.
songserver::Route ConfigRoute(const std::shared_ptr<const Config>& config) {
    return [config](const std::multimap<std::string, std::string>& query) {
        const auto it = query.find("install");
        songserver::Reply r;
        r.body = config->ValuesFor(it == query.end() ? std::string_view() : std::string_view(it->second)).dump();
        return r;
    };
}

// Members are destroyed in reverse order, so the HTTP front goes first and no handler outlives the
// config it reads.
struct ConfigServer::Impl {
    Config config;
    songserver::HttpFront http;
};

// The config is set before the server can run, so handlers read it without a lock.
ConfigServer::ConfigServer(Config config) : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
    impl_->http.Get("/config", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(impl_->config.ValuesFor(req.get_param_value("install")).dump(), "application/json");
    });
}

ConfigServer::~ConfigServer() { Stop(); }

bool ConfigServer::Start(std::string* error) {
    // Port 0 lets the system choose a free port; Bind returns the one it got.
    port_ = impl_->http.Bind("127.0.0.1", 0, error);
    if (port_ <= 0) {
        port_ = 0;
        return false;
    }
    impl_->http.Run();
    return true;
}

// port_ above 0 marks a running server, so a second call, such as the destructor's, does nothing.
void ConfigServer::Stop() {
    if (port_ > 0) impl_->http.Stop();
    port_ = 0;
}

std::string ConfigServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

}  // namespace remoteconfig
