/*
 * Describes the game's tables to the generic reader: a record ties its members to columns through
 * Fields(), and a manager names the resource its rows come from. On first use GetData passes
 * filePath() to CsvDataTools::ReadCsvData, which fills one record per row by walking Fields(),
 * then calls AfterRead, where songs and difficulties gain the player's imported rows. Managers are
 * singletons, so callers share one copy of the records and see each other's changes until Reset.
 */
#pragma once
// The game's packed tables: one record type and one manager per table. Record fields are the
// table's columns, in order.
#include <string>

#include "core/Singleton.h"
#include "data/CsvBaseMgr.h"

// One row of csv/song_list. A row needs at least 18 cells, one per entry in Fields(), or the
// reader skips it.
struct SongList {
    static constexpr const char* kTypeName = "SongList";
    int id = 0;
    std::string name;
    int unlock_val = 0;
    std::string icon;
    int star = 0;
    std::string author;
    std::string manufacturer;
    std::string inFacebook;
    std::string inYoutube;
    std::string inTwitter;
    std::string inInstagram;
    int isGet = 0;  // 0 free, 1 bought with unlock_val coins, 2 by a rewarded advertisement
    int isHot = 0;
    int isNew = 0;
    std::string inSoundcloud;
    std::string inSpotify;
    std::string sceneName;
    int ShortSongTime = 0;

    // Entry i reads cell i, so this order must match the table's columns: the third cell goes to
    // unlock_val. The CSV reader uses the names in its error messages and does not compare them
    // with the header.
    static constexpr auto Fields() {
        using S = SongList;
        return std::tuple{Field("id", &S::id),
                          Field("name", &S::name),
                          Field("unlock_val", &S::unlock_val),
                          Field("icon", &S::icon),
                          Field("star", &S::star),
                          Field("author", &S::author),
                          Field("manufacturer", &S::manufacturer),
                          Field("inFacebook", &S::inFacebook),
                          Field("inYoutube", &S::inYoutube),
                          Field("inTwitter", &S::inTwitter),
                          Field("inInstagram", &S::inInstagram),
                          Field("isGet", &S::isGet),
                          Field("isHot", &S::isHot),
                          Field("isNew", &S::isNew),
                          Field("inSoundcloud", &S::inSoundcloud),
                          Field("inSpotify", &S::inSpotify),
                          Field("sceneName", &S::sceneName),
                          Field("ShortSongTime", &S::ShortSongTime)};
    }
};

// One row of csv/equip_list, nine columns. Saved weapons refer to it by id, and EquipDataMgr drops
// those without a row here unless the table is empty.
struct EquipList {
    static constexpr const char* kTypeName = "EquipList";
    int id = 0;
    int type = 0;
    int quality = 0;
    std::string icon;
    std::string name;
    std::string describe;
    int unlock = 0;  // 0 by cost rewarded advertisements, 1 bought for cost coins, 2 owned from the start
    int cost = 0;
    std::string soundName;

    static constexpr auto Fields() {
        using E = EquipList;
        return std::tuple{Field("id", &E::id),         Field("type", &E::type), Field("quality", &E::quality),
                          Field("icon", &E::icon),     Field("name", &E::name), Field("describe", &E::describe),
                          Field("unlock", &E::unlock), Field("cost", &E::cost), Field("soundName", &E::soundName)};
    }
};

// One row of csv/scene_list, eight columns. Its unlock codes 0 and 1 are the reverse of
// EquipList's, so code that handles both must not share one test for them.
struct SceneList {
    static constexpr const char* kTypeName = "SceneList";
    int id = 0;
    std::string icon;
    std::string scene;
    std::string name;
    std::string describe;
    int unlock = 0;  // 0 bought for cost coins, 1 by cost rewarded advertisements, 2 owned from the start
    int cost = 0;
    std::string sceneTitle;

    static constexpr auto Fields() {
        using S = SceneList;
        return std::tuple{Field("id", &S::id),
                          Field("icon", &S::icon),
                          Field("scene", &S::scene),
                          Field("name", &S::name),
                          Field("describe", &S::describe),
                          Field("unlock", &S::unlock),
                          Field("cost", &S::cost),
                          Field("sceneTitle", &S::sceneTitle)};
    }
};

// One row of csv/difficulty, nine columns. The member's type decides what a cell may hold: "1.5"
// is accepted for bpm, but for bomb or HardMode it is logged and becomes 0.
struct Difficulty {
    static constexpr const char* kTypeName = "Difficulty";
    int id = 0;
    float bpm = 0;
    float newBpm = 0;
    int bomb = 0;
    float interval = 0;
    float intervalMin = 0;
    float intervalMax = 0;
    int HardMode = 0;
    float HMTime = 0;

    static constexpr auto Fields() {
        using D = Difficulty;
        return std::tuple{Field("id", &D::id),
                          Field("bpm", &D::bpm),
                          Field("newBpm", &D::newBpm),
                          Field("bomb", &D::bomb),
                          Field("interval", &D::interval),
                          Field("intervalMin", &D::intervalMin),
                          Field("intervalMax", &D::intervalMax),
                          Field("HardMode", &D::HardMode),
                          Field("HMTime", &D::HMTime)};
    }
};

// One row of csv/ADSID. As id is a string, it keeps the cell's text while the row is found by
// number: "007" stays "007" in id and is returned by GetSingleData(7).
struct ADSID {
    static constexpr const char* kTypeName = "ADSID";
    std::string id;  // the row id as text; the key is parsed from it
    std::string type;
    std::string adsid;

    static constexpr auto Fields() {
        return std::tuple{Field("id", &ADSID::id), Field("type", &ADSID::type), Field("adsid", &ADSID::adsid)};
    }
};

// A one-column table: what counts is whether a row exists, which AccountSongList1Mgr::Has tests.
struct AccountSongList1 {
    static constexpr const char* kTypeName = "AccountSongList1";
    int id = 0;

    static constexpr auto Fields() { return std::tuple{Field("id", &AccountSongList1::id)}; }
};

// Holds packed and imported songs in one list. Pointers from GetSong or GetSingleData point into
// that list, so they must not be kept across a Reset.
class SongListMgr : public CsvBaseMgr<SongList>, public Singleton<SongListMgr> {
public:
    std::string filePath() const override { return "csv/song_list"; }
    // The first record with that id, or nullptr.
    SongList* GetSong(int songId);

protected:
    // The player's imported songs follow the packed ones.
    void AfterRead(IdMap<SongList>& rows) override;
};

class EquipListMgr : public CsvBaseMgr<EquipList>, public Singleton<EquipListMgr> {
public:
    std::string filePath() const override { return "csv/equip_list"; }
};

class SceneListMgr : public CsvBaseMgr<SceneList>, public Singleton<SceneListMgr> {
public:
    std::string filePath() const override { return "csv/scene_list"; }
};

// Difficulty rows by id, the packed ones first, then those of the player's imported songs.
class DifficultyMgr : public CsvBaseMgr<Difficulty>, public Singleton<DifficultyMgr> {
public:
    std::string filePath() const override { return "csv/difficulty"; }

protected:
    void AfterRead(IdMap<Difficulty>& rows) override;
};

// A row whose first cell is not an integer is skipped, even though the id field itself is text,
// because the reader needs a numeric key.
class ADSMgr : public CsvBaseMgr<ADSID>, public Singleton<ADSMgr> {
public:
    std::string filePath() const override { return "csv/ADSID"; }
};

class AccountSongList1Mgr : public CsvBaseMgr<AccountSongList1>, public Singleton<AccountSongList1Mgr> {
public:
    std::string filePath() const override { return "csv/account_songList1"; }
    // Reads the table if needed, then scans it; false when the table is missing or empty.
    bool Has(int songId);
};

// The songs whose music is packed with the game instead of being downloaded.
class SongCommonData {
public:
    // Fixed in code, so a change to the packed music needs a change here too.
    static constexpr int CommonSongs[] = {2015, 2016, 2002, 2023, 2037, 2059};
    // Compares with CommonSongs alone and reads no table: 2015 gives true, 2017 false.
    static bool InStreaming(int songId);
};
