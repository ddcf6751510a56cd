#pragma once
// The player record: coins, owned songs with their best results, aiming sensitivity, the
// first-time flags and the remote A/B values. Changed only through UserDataCtrl.
#include <string>
#include <vector>

#include "data/ABTest.h"
#include "data/DataCtrl.h"

struct UserSongData {
    int songID = 0;
    int Stars = 0;
    int topScore = 0;
    int difficultyModle = 0;  // expert mode: 0 locked, 1 open, 2 finished with three stars

    UserSongData() = default;
    UserSongData(int id, int stars) : songID(id), Stars(stars) {}

    static constexpr auto Fields() {
        using U = UserSongData;
        return std::tuple{Field("songID", &U::songID), Field("Stars", &U::Stars, 0, 3),
                          Field("topScore", &U::topScore, 0, kNoMax),
                          Field("difficultyModle", &U::difficultyModle, 0, 2)};
    }
};

class UserData : public IData {
public:
    int FirstLogic = 0;
    int FirstMiss = 0;
    int FirstDied = 0;
    float moveSpeed = 17;
    int goldCount = 0;
    int abGroup = 0;
    std::string abString = "Undefined";
    int FirstDifficulty = 0;
    std::vector<UserSongData> songDatas{UserSongData(2015, 0), UserSongData(2016, 0)};
    int Archive = 99;  // 99: no remote value received yet
    int ExpertMd = 99;
    int EquipEt = 99;
    int CoinGt = 99;

    static constexpr auto Fields() {
        using U = UserData;
        return std::tuple{Field("FirstLogic", &U::FirstLogic),
                          Field("FirstMiss", &U::FirstMiss),
                          Field("FirstDied", &U::FirstDied),
                          Field("moveSpeed", &U::moveSpeed),
                          Field("goldCount", &U::goldCount, 0, kNoMax),
                          Field("abGroup", &U::abGroup),
                          Field("abString", &U::abString),
                          Field("FirstDifficulty", &U::FirstDifficulty),
                          Field("songDatas", &U::songDatas),
                          Field("Archive", &U::Archive),
                          Field("ExpertMd", &U::ExpertMd),
                          Field("EquipEt", &U::EquipEt),
                          Field("CoinGt", &U::CoinGt)};
    }

    // Negative to pay; announces the new balance.
    void AddGold(int count);
    bool HasSong(int id) const;
    void AddNewSong(int songID);
    // Raises the stars of the song the track is set to play (BlockLogic::ToPalyMp3Id), never
    // lowers them; false when nothing changed or the song is not owned.
    bool ChangeStar(int star);
    int GetSongStar(int id) const;
    int GetTopScore(int id) const;  // 0 for a song never played
    UserSongData* Song(int id);

    bool IsFirstLogic() const { return FirstLogic == 0; }
    bool IsFirstMiss() const { return FirstMiss == 0; }
    bool IsFirstDied() const { return FirstDied == 0; }
};

// What the player record asks of the game above it: the song of the run being played, the
// loading dialog's title, the song list. The game's wiring registers it.
class IUserDataListener {
public:
    virtual ~IUserDataListener() = default;
    virtual int PlayingSongId() = 0;             // the track's ToPalyMp3Id
    virtual void SongGivenByAd(int songId) = 0;  // the loading dialog titles the song
    virtual void RecordCleared() = 0;            // the song list, if it exists, shows the new record
};

class UserDataCtrl : public DataCtrl<UserDataCtrl, UserData> {
public:
    // Kept for the process (the wiring is code, not state); null: song 0, nothing told.
    static void SetListener(IUserDataListener* listener);
    static IUserDataListener* Listener();

    std::string path() const override { return SavePath("/userData.json"); }

    void ChangeMoveSpeed(float _speed);
    // True when paid; a short balance pays nothing.
    bool Buy(int _cost);
    // False only when the balance is short.
    bool BuySong(int id, int num);
    // True when the song was newly unlocked.
    bool AdGetSong(int id);
    // A free song (table row isGet 0) is played without being owned; its first paid run adds
    // it at the end of the record so its results are kept. True if added.
    bool KeepFreeSong(int songID);
    // A run's result for the song just played (the track's ToPalyMp3Id).
    void Reward(int count, int stars);
    void AddGold(int count);
    void WriteNovice();
    bool IsFirstLogic() { return data().IsFirstLogic(); }
    bool IsFirstMiss() { return data().IsFirstMiss(); }
    bool IsFirstDied() { return data().IsFirstDied(); }
    void ChangeFirstMiss();
    void ChangeFirsDied();
    // True the first time only.
    bool FirstDifficulty();
    // True when the best score was raised.
    bool SetTopScore(int _songID, int _score);
    int GetDifficultyModel(int _songID);
    void SetDifficultyModel(int _songID, int _state);
    void RefeshThreeStar();
    void SetABString(ABTest _abName);
    ABTest GetABString();
    // Each stores the remote value unless it is 99 (none received); true when stored.
    bool SetArchive(int _value);
    bool SetExpertMd(int _value);
    bool SetEquipEt(int _value);
    bool SetCoinGt(int _value);
    void ClearData() override;

private:
    bool SetRemote(int UserData::*field, int value);
};
