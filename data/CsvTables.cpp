/*
 * Looks up songs by id and appends the player's imported songs, with their difficulty rows, to the
 * packed tables.
 */
#include "data/CsvTables.h"

#include <algorithm>

#include "data/UserSongs.h"
#include "engine/storage.h"

SongList* SongListMgr::GetSong(int songId) {
    auto& songs = GetData();
    auto it = std::find_if(songs.begin(), songs.end(), [&](const SongList& s) { return s.id == songId; });
    return it == songs.end() ? nullptr : &*it;
}

bool AccountSongList1Mgr::Has(int songId) {
    const auto& rows = GetData();
    return std::any_of(rows.begin(), rows.end(), [&](const AccountSongList1& r) { return r.id == songId; });
}

bool SongCommonData::InStreaming(int songId) {
    return std::find(std::begin(CommonSongs), std::end(CommonSongs), songId) != std::end(CommonSongs);
}

// Add refuses an id already present, so a packed song wins over an imported one with the same id.
void SongListMgr::AfterRead(IdMap<SongList>& rows) {
    for (auto& r : UserSongs::List(eng::Storage::DataDir())) rows.Add(r.song.id, std::move(r.song));
}

// Takes its rows from the same UserSongs::List call as the songs, under the difficulty's own id.
void DifficultyMgr::AfterRead(IdMap<Difficulty>& rows) {
    for (auto& r : UserSongs::List(eng::Storage::DataDir())) rows.Add(r.difficulty.id, r.difficulty);
}
