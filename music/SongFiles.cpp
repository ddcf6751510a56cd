#include "music/SongFiles.h"

#include <string>

#include "engine/resources.h"
#include "engine/storage.h"

namespace SongFiles {

std::filesystem::path CachedSong(int songId) { return eng::Storage::DataDir() / "mp3" / (std::to_string(songId) + ".mp3"); }

std::filesystem::path CachedAudition(int songId) {
    return eng::Storage::DataDir() / "audition" / (std::to_string(songId) + "r.mp3");
}

std::filesystem::path PackedSong(int songId) {
    const std::string rel = "mp3/" + std::to_string(songId) + ".mp3";
    return eng::Resources::StreamingFile(rel).value_or(eng::Resources::StreamingDir() / rel);
}

}  // namespace SongFiles
