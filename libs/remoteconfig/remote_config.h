#pragma once
// The remote values a studio gives its players, and the small server that hands them out.
// A config file is one JSON object; each key maps to an integer, or to a percentage rollout
//   {"rollout": [[PERCENT, VALUE], ...], "else": VALUE}
// in which the first PERCENT of players get the first VALUE, the next PERCENT the second, and
// the rest "else". Which share a player falls in comes from a stable hash of the install id,
// one bucket per player for every key, so a player keeps the group across starts and a
// studio can give two keys disjoint shares (ExpertMd [[30, 1]], CoinGt [[30, 0], [30, 1]]:
// the first 30 in expert mode, the next 30 with the other coin payout).
// GET /config?install=ID answers {"key": integer, ...} for that player.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/songserver/song_server.h"

namespace remoteconfig {

// The player's bucket, 0 to 9999 (hundredths of a percent); the same everywhere, always.
int Bucket(std::string_view installId);

class Config {
public:
    // A file that is not such an object is refused with a line naming what is wrong.
    static std::optional<Config> Parse(std::string_view text, std::string* error);
    static std::optional<Config> Load(const std::filesystem::path& file, std::string* error);
    // The values for this player.
    nlohmann::json ValuesFor(std::string_view installId) const;
    std::size_t size() const { return rules_.size(); }

private:
    struct Rule {
        std::vector<std::pair<int, int>> slices;  // (share in hundredths of a percent, value)
        int otherwise = 0;                        // a plain value: no slices
    };
    std::map<std::string, Rule> rules_;
};

// The /config route of a song server (laneshot-server --config FILE).
songserver::Route ConfigRoute(const std::shared_ptr<const Config>& config);

// GET /config on 127.0.0.1 (a free port) serving one config: what the game runs when no
// remote-config URL is set.
class ConfigServer {
public:
    explicit ConfigServer(Config config);
    ~ConfigServer();
    bool Start(std::string* error);
    void Stop();
    std::string url() const;  // "http://127.0.0.1:PORT/config"

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace remoteconfig
