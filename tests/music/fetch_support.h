#pragma once
// A booted game talking to a song server on 127.0.0.1 over a small fixture song set.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/net/http.h"
#include "engine/storage.h"
#include "libs/songserver/song_server.h"
#include "tests/support/game_fixture.h"
#include "tests/support/mp3_fixture.h"

namespace fetch_support {

inline constexpr const char* kKey = "qwertyui";

// Writes the fixture song set: songs 2100, 3001 (with a header that counts its frames), 3003
// and the preview of 2100 as MPEG audio; 3002 is a text page saved under a song's name.
inline void WriteSongSet(const std::filesystem::path& root) {
    using testing_support::MakeMp3;
    eng::WriteFileAtomic(root / "mp3" / "2100.mp3", MakeMp3(30000));
    eng::WriteFileAtomic(root / "mp3" / "3001.mp3", testing_support::MakeTaggedMp3(60000));
    eng::WriteFileAtomic(root / "mp3" / "3003.mp3", MakeMp3(10000));
    eng::WriteFileAtomic(root / "mp3" / "3002.mp3", "<html>this is not a song</html>");
    eng::WriteFileAtomic(root / "mp3" / "reviewList" / "2100r.mp3", MakeMp3(5000));
}

inline int CountLog(const std::string& text) {
    int n = 0;
    for (const auto& l : eng::Log::history())
        if (l.text == text) ++n;
    return n;
}

inline int CountLogPrefix(const std::string& prefix) {
    int n = 0;
    for (const auto& l : eng::Log::history())
        if (l.text.rfind(prefix, 0) == 0) ++n;
    return n;
}

class FetchTest : public testing::Test {
protected:
    // Starts the server, then boots the game pointed at it.
    void Boot(songserver::Faults fileFaults = {}, songserver::Faults timeFaults = {}) {
        WriteSongSet(songs.path());
        songserver::Options o;
        o.root = songs.path();
        o.key = kKey;
        o.files = fileFaults;
        o.time = timeFaults;
        server = std::make_unique<songserver::SongServer>(o);
        std::string err;
        ASSERT_TRUE(server->Start(&err)) << err;
        testing_support::GameOptions g;
        g.settings = {{"logEnabled", true},
                      {"songServerBaseUrl", server->baseUrl()},
                      {"signingKey", kKey},
                      {"timeServiceUrl", server->timeUrl()}};
        game = std::make_unique<testing_support::Game>(g);
        game->Frames(1);
    }
    void TearDown() override {
        game.reset();
        server.reset();
    }
    // Frames until pred holds; waits briefly for the network between frames.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            eng::net::Http::Wait(2);
            game->Frames(1);
        }
        return pred();
    }
    std::filesystem::path Cached(const std::string& rel) const { return game->dataDir() / rel; }

    testing_support::TempDir songs;
    std::unique_ptr<songserver::SongServer> server;
    std::unique_ptr<testing_support::Game> game;
};

}  // namespace fetch_support
