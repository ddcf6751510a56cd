#pragma once
// The analytics and remote-configuration service's game side. This is its remote part (the
// event gateway is data/FireBaseMgr): the
// defaults, one fetch per start (never from a cache), activation, and the values read as
// integers. Our provider: GET <remoteConfigUrl>?install=ID answering a JSON object of integer
// values; with no remoteConfigUrl set, the game runs the bundled config server on 127.0.0.1
// over the file remoteConfigFile (no file: no remote values). A failed, slow or bad fetch
// keeps the stored values.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/Singleton.h"

namespace eng::net {
class HttpRequest;
}
namespace remoteconfig {
class ConfigServer;
}

class FireBaseRemote : public Singleton<FireBaseRemote> {
public:
    enum class FetchStatus { None, Pending, Success, Failure };

    // What an answer holds: the integer values of the keys the game reads; a key that is
    // unknown or not an integer is skipped (named in `skipped`); an answer that is not a JSON
    // object is refused (`problem`).
    struct Answer {
        std::map<std::string, int> values;
        std::string skipped;
        std::string problem;
    };
    static Answer ParseAnswer(std::string_view body);

    FireBaseRemote();
    ~FireBaseRemote() override;

    // Start-up: the defaults, then the fetch.
    void InitializeRemote();
    void FetchDataAsync();
    // 99 before activation; otherwise the key's value (fetched, else its default; 99 for a
    // key with neither).
    int GetValue(const std::string& _param) const;

    bool Activate = false;
    FetchStatus lastFetchStatus = FetchStatus::None;
    // The Share-lane step: completes the fetch, and applies the groups once after activation.
    void Update();
    // Applies the fetched groups once after activation; the event gateway calls it too, so the
    // groups are in force before its held events go out.
    void ApplyGroups();

    // What is in force and where it came from, for dumps and tests.
    nlohmann::json Describe() const;
    static const char* FetchStatusName(FetchStatus s);
    const std::string& url() const { return url_; }
    // The fetch has its answer (or none was started); it is taken on the next frame.
    bool FetchSettled() const;

private:
    void SetDefaults();
    void FetchComplete();
    std::string ResolveUrl();

    std::map<std::string, int> defaults_;
    std::map<std::string, int> fetched_;
    std::shared_ptr<eng::net::HttpRequest> request_;
    std::unique_ptr<remoteconfig::ConfigServer> bundled_;
    std::string url_;
    std::string fetchTime_;
    bool applied_ = false;
    bool started_ = false;
};
