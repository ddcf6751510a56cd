/*
 * Edits the player record and tells the rest of the game what changed. UserData alters its own
 * fields and sends messages for gold, new songs and raised stars, while UserDataCtrl tests the
 * conditions, applies the edits to the shared record from data() and calls Mark. WriteNovice and
 * ClearData also call WriteData, so their changes are written at once. The song being played comes
 * from gListener, one pointer for the whole process, which may be null.
 */
#include "data/UserData.h"

#include <algorithm>

#include "core/MessageCtrl.h"
#include "data/CsvTables.h"
#include "data/SceneData.h"

namespace {
IUserDataListener* gListener = nullptr;
}  // namespace

void UserDataCtrl::SetListener(IUserDataListener* listener) { gListener = listener; }
IUserDataListener* UserDataCtrl::Listener() { return gListener; }

void UserData::AddGold(int count) {
    goldCount += count;
    MessageSend::Send(MainMes::RefeshGold);
}

// The pointer leads into songDatas, so adding a song can invalidate it. Use it before any
// AddNewSong.
UserSongData* UserData::Song(int id) {
    auto it = std::find_if(songDatas.begin(), songDatas.end(), [&](const UserSongData& s) { return s.songID == id; });
    return it == songDatas.end() ? nullptr : &*it;
}

bool UserData::HasSong(int id) const {
    return std::any_of(songDatas.begin(), songDatas.end(), [&](const UserSongData& s) { return s.songID == id; });
}

void UserData::AddNewSong(int songID) {
    // One entry per song: a repeated id adds nothing and sends no message.
    if (HasSong(songID)) return;
    songDatas.emplace_back(songID, 0);
    MessageSend::Send(SongMes::RefeshSong, {MessageValue::Int(songID)});
}

bool UserData::ChangeStar(int star) {
    const int songId = gListener ? gListener->PlayingSongId() : 0;
    // Ownership and improvement are tested together. With 2 stars stored, 3 raises the entry,
    // while 2 finds no match and returns false.
    auto it = std::find_if(songDatas.begin(), songDatas.end(),
                           [&](const UserSongData& s) { return s.songID == songId && s.Stars < star; });
    if (it == songDatas.end()) return false;
    it->Stars = star;
    MessageSend::Send(SongMes::RefeshStar, {MessageValue::Int(songId)});
    return true;
}

int UserData::GetSongStar(int id) const {
    for (const auto& s : songDatas)
        if (s.songID == id) return s.Stars;
    return 0;
}

int UserData::GetTopScore(int id) const {
    for (const auto& s : songDatas)
        if (s.songID == id) return s.topScore;
    return 0;
}

void UserDataCtrl::ChangeMoveSpeed(float _speed) {
    if (data().moveSpeed == _speed) return;
    data().moveSpeed = _speed;
    Mark();
}

bool UserDataCtrl::Buy(int _cost) {
    // A balance equal to the cost is enough: 100 coins pay a cost of 100 and leave 0.
    if (data().goldCount < _cost) return false;
    data().AddGold(-_cost);
    Mark();
    return true;
}

bool UserDataCtrl::BuySong(int id, int num) {
    UserData& d = data();
    if (d.goldCount < num) return false;
    // A song already owned counts as success but costs nothing. The balance test above runs first,
    // so a short balance returns false even for an owned song.
    if (d.HasSong(id)) {
        eng::Log::Error("已经拥有歌曲 ，却再次购买 ？？");
        return true;
    }
    d.AddNewSong(id);
    d.AddGold(-num);
    Mark();
    return true;
}

bool UserDataCtrl::AdGetSong(int id) {
    if (data().HasSong(id)) return false;
    // The listener hears of the song before the record holds it.
    if (gListener) gListener->SongGivenByAd(id);
    data().AddNewSong(id);
    Mark();
    return true;
}

bool UserDataCtrl::KeepFreeSong(int songID) {
    if (data().HasSong(songID)) return false;
    // An id without a table row is refused, as is a song whose row is not free.
    const SongList* row = SongListMgr::Instance().GetSong(songID);
    if (!row || row->isGet != 0) return false;
    data().AddNewSong(songID);
    Mark();
    return true;
}

void UserDataCtrl::Reward(int count, int stars) {
    data().ChangeStar(stars);
    if (count == 0) return;
    data().AddGold(count);
    Mark();
}

void UserDataCtrl::AddGold(int count) {
    if (count == 0) return;
    data().AddGold(count);
    Mark();
}

void UserDataCtrl::WriteNovice() {
    if (!IsFirstLogic()) return;
    data().FirstLogic = 1;
    // Scene 6 asks for a random scene. The flag set above makes this happen once per record.
    SceneDataCtrl::Instance().InstallScene(6);
    Mark();
    WriteData();
}

void UserDataCtrl::ChangeFirstMiss() {
    data().FirstMiss = 1;
    Mark();
}

void UserDataCtrl::ChangeFirsDied() {
    data().FirstDied = 1;
    Mark();
}

bool UserDataCtrl::FirstDifficulty() {
    if (data().FirstDifficulty != 0) return false;
    data().FirstDifficulty = 1;
    Mark();
    return true;
}

bool UserDataCtrl::SetTopScore(int _songID, int _score) {
    UserSongData* s = data().Song(_songID);
    // Equalling the best is no new record: with 500 stored, 500 returns false and 501 is kept. A
    // song not owned has nowhere to store a score.
    if (!s || s->topScore >= _score) return false;
    s->topScore = _score;
    Mark();
    return true;
}

int UserDataCtrl::GetDifficultyModel(int _songID) {
    const UserSongData* s = data().Song(_songID);
    // A song not owned reads as 0, the same as locked.
    return s ? s->difficultyModle : 0;
}

void UserDataCtrl::SetDifficultyModel(int _songID, int _state) {
    bool any = false;
    for (auto& s : data().songDatas)
        if (s.songID == _songID) {
            s.difficultyModle = _state;
            any = true;
        }
    if (any) Mark();
}

void UserDataCtrl::RefeshThreeStar() {
    // Opens expert mode for three-star songs still locked. Those at 1 or 2 keep their state, so
    // finished ones are not set back.
    for (auto& s : data().songDatas)
        if (s.Stars == 3 && s.difficultyModle == 0) s.difficultyModle = 1;
    Mark();
}

void UserDataCtrl::SetABString(ABTest _abName) {
    Mark();
    // Stored as a name, which GetABString turns back into the enum.
    data().abString = ABTestName(_abName);
}

ABTest UserDataCtrl::GetABString() { return ABTestFromName(data().abString); }

// The member pointer picks which field to set, so the four setters share one rule. If Archive
// holds 1 and 99 arrives, it stays 1 and the result is false.
bool UserDataCtrl::SetRemote(int UserData::*field, int value) {
    if (value == 99) return false;
    data().*field = value;
    Mark();
    return true;
}

bool UserDataCtrl::SetArchive(int _value) { return SetRemote(&UserData::Archive, _value); }
bool UserDataCtrl::SetExpertMd(int _value) { return SetRemote(&UserData::ExpertMd, _value); }
bool UserDataCtrl::SetEquipEt(int _value) { return SetRemote(&UserData::EquipEt, _value); }
bool UserDataCtrl::SetCoinGt(int _value) { return SetRemote(&UserData::CoinGt, _value); }

void UserDataCtrl::ClearData() {
    // Everything returns to the defaults, including the two starting songs. The messages follow,
    // so receivers read the new record.
    set_data(UserData{});
    MessageSend::Send(MainMes::RefeshGold);
    Mark();
    WriteData();
    if (gListener) gListener->RecordCleared();
}
