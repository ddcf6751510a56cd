// The song server's request handling: the input is what a client sends on a connection.
#include <filesystem>

#include "engine/net/md5.h"
#include "engine/storage.h"
#include "fuzz/support.h"
#include "libs/songserver/song_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    static songserver::SongServer* server = [] {
        const auto root = fuzz::Scratch() / "songs";
        eng::WriteFileAtomic(root / "mp3" / "2100.mp3", std::string(4000, 'x'));
        eng::WriteFileAtomic(root / "mp3" / "reviewList" / "2100r.mp3", "preview");
        return new songserver::SongServer({.root = root, .key = "fuzzkeys"});
    }();
    server->Answer(fuzz::Text(data, size));
    return 0;
}
