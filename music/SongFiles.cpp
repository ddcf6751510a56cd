#include "music/SongFiles.h"

#include <string>

#include "data/UserSongs.h"
#include "engine/storage.h"

namespace SongFiles {

namespace {
std::string UserSongFile(int songId, const char* file) {
    return std::string(UserSongs::kFolder) + "/" + std::to_string(songId) + "/" + file;
}
}  // namespace

std::string SongPath(int songId) {
    if (UserSongs::IsUserSong(songId)) return UserSongFile(songId, UserSongs::kSongFile);
    return "mp3/" + std::to_string(songId) + ".mp3";
}
std::string AuditionPath(int songId) {
    if (UserSongs::IsUserSong(songId)) return UserSongFile(songId, UserSongs::kPreviewFile);
    return "audition/" + std::to_string(songId) + "r.mp3";
}

std::filesystem::path CachedSong(int songId) { return eng::Storage::DataDir() / SongPath(songId); }
std::filesystem::path CachedAudition(int songId) { return eng::Storage::DataDir() / AuditionPath(songId); }

}  // namespace SongFiles
