#include "music/SongFiles.h"

#include <string>

#include "data/UserSongs.h"
#include "engine/audio/audio_file.h"
#include "engine/log.h"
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

bool UsableCachedFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !std::filesystem::is_symlink(file, ec)) return false;
    std::string bytes, why;
    // Songs are fetched with a size cap of their own; this one only keeps a wrong file out of memory.
    constexpr std::uintmax_t kMaxCachedBytes = 512u << 20;
    if (eng::ReadSmallFile(file, bytes, &why, kMaxCachedBytes) == eng::SmallFileStatus::Ok &&
        eng::ReadWholeMp3Info({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, &why))
        return true;
    // An imported song has no copy to fetch again: it stays for the player to remove.
    if (file.parent_path().parent_path().filename() == UserSongs::kFolder) {
        eng::Log::Alert(eng::LogLevel::Warning, "imported " + file.string() + " cannot be used (" + why + ")");
        return false;
    }
    eng::Log::Alert(eng::LogLevel::Warning,
                    "cached " + file.string() + " cannot be used (" + why + "); fetching it again");
    std::filesystem::remove(file, ec);
    return false;
}

}  // namespace SongFiles
