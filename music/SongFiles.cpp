#include "music/SongFiles.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/resources.h"
#include "engine/storage.h"

namespace SongFiles {

bool IsPacked(int songId) {
    static constexpr std::array<int, 6> kCommonSongs{2015, 2016, 2002, 2023, 2037, 2059};
    return std::find(kCommonSongs.begin(), kCommonSongs.end(), songId) != kCommonSongs.end();
}

std::filesystem::path CachedSong(int songId) { return eng::Storage::DataDir() / "mp3" / (std::to_string(songId) + ".mp3"); }

std::filesystem::path CachedAudition(int songId) {
    return eng::Storage::DataDir() / "audition" / (std::to_string(songId) + "r.mp3");
}

std::filesystem::path PackedSong(int songId) {
    const std::string rel = "mp3/" + std::to_string(songId) + ".mp3";
    return eng::Resources::StreamingFile(rel).value_or(eng::Resources::StreamingDir() / rel);
}

}  // namespace SongFiles
