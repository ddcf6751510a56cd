#pragma once
// Where song and preview files live: packed with the game, or cached in private storage.
#include <filesystem>
#include <string>

namespace SongFiles {

// Relative paths: a song "mp3/" + id + ".mp3" (packed or cached), a preview "audition/" + id + "r.mp3";
// an imported song's files sit in its own folder under "usersongs/".
std::string SongPath(int songId);
std::string AuditionPath(int songId);
// Private storage: "mp3/" + id + ".mp3" and "audition/" + id + "r.mp3".
std::filesystem::path CachedSong(int songId);
std::filesystem::path CachedAudition(int songId);

// Whether a cached file can be used: a regular file holding a whole MP3 stream, the check a
// download passes before it is kept. A file that fails is removed (with a warning naming it
// and why) so the caller fetches it again; false also when there is no file.
bool UsableCachedFile(const std::filesystem::path& file);

}  // namespace SongFiles
