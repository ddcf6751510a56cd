#pragma once
// Where song and preview files live: packed with the game, or cached in private storage.
#include <filesystem>

namespace SongFiles {

// Private storage: "mp3/" + id + ".mp3" and "audition/" + id + "r.mp3".
std::filesystem::path CachedSong(int songId);
std::filesystem::path CachedAudition(int songId);
// The streaming area's "mp3/" + id + ".mp3" (the overlay first).
std::filesystem::path PackedSong(int songId);

}  // namespace SongFiles
