#pragma once
// Where songs are fetched from: the song server's base URL, the signing key and the time
// service, from the settings. With no base URL configured the bundled song server is started
// in-process on 127.0.0.1 (a free port) over the built song set, signed with the same key.
// The key is never written to the log.
#include <string>

#include "engine/net/http.h"

namespace eng {
class Context;
}
namespace songserver {
class SongServer;
}

struct SongServerEndpoint {
    std::string baseUrl;  // ends in "/"
    std::string key;
    std::string timeUrl;  // may be empty: the time request then fails
    // Song and preview transfers (the URL check and the download) fail when nothing arrives
    // for stallMs (setting downloadStallMs) or when they run past timeoutMs
    // (downloadTimeoutMs); 0 turns a limit off.
    long stallMs = 15000;
    long timeoutMs = 600000;
    // A song or preview announced or received larger than this fails (downloadMaxBytes).
    std::size_t maxBytes = 64u << 20;
};

class SongServerConfig {
public:
    static constexpr const char* kDefaultKey = "drumbeat";

    // Says on stderr what is wrong with songServerBaseUrl or songServerRoot (the bundled
    // server and song set are used instead); at start, before anything is fetched.
    static void CheckSettings();
    // Resolved on first use (which may start the bundled server).
    static const SongServerEndpoint& Get();
    // The limits of a song or preview transfer.
    static eng::net::HttpOptions TransferOptions();
    // The bundled server when it runs, else null.
    static songserver::SongServer* Embedded();
    // Stops the bundled server and forgets the endpoint.
    static void Reset();
    // Declares the endpoint and the bundled server at their place in the game context's order.
    static void Reserve(eng::Context& c);
};
