/*
 * Builds song and preview paths from the id, so song 7 is mp3/7.mp3 both among the packed files
 * and under the private data directory.
 */
#include "music/SongFiles.h"

#include <string>

#include "engine/storage.h"

namespace SongFiles {

std::string SongPath(int songId) { return "mp3/" + std::to_string(songId) + ".mp3"; }
std::string AuditionPath(int songId) { return "audition/" + std::to_string(songId) + "r.mp3"; }

std::filesystem::path CachedSong(int songId) { return eng::Storage::DataDir() / SongPath(songId); }
std::filesystem::path CachedAudition(int songId) { return eng::Storage::DataDir() / AuditionPath(songId); }

}  // namespace SongFiles
