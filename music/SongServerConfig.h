#pragma once
// Where songs are fetched from: the song server's base URL, the signing key and the time
// service, from the settings. With no base URL configured the bundled song server is started
// in-process on 127.0.0.1 (a free port) over the built song set, signed with the same key.
// The key is never written to the log.
#include <string>

namespace songserver {
class SongServer;
}

struct SongServerEndpoint {
    std::string baseUrl;  // ends in "/"
    std::string key;
    std::string timeUrl;  // may be empty: the time request then fails
};

class SongServerConfig {
public:
    static constexpr const char* kDefaultKey = "drumbeat";

    // Resolved on first use (which may start the bundled server).
    static const SongServerEndpoint& Get();
    // The bundled server when it runs, else null.
    static songserver::SongServer* Embedded();
    // Stops the bundled server and forgets the endpoint.
    static void Reset();
};
