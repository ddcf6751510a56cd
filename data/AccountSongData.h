#pragma once
// Songs recently finished well, which the results screen does not recommend again.
#include <string>
#include <vector>

#include "data/DataCtrl.h"

class AccountSongData : public IData {
public:
    std::vector<int> FirstSongIDs;

    static constexpr auto Fields() { return std::tuple{Field("FirstSongIDs", &AccountSongData::FirstSongIDs)}; }
};

class AccountSongDataCtrl : public DataCtrl<AccountSongDataCtrl, AccountSongData> {
public:
    std::string path() const override { return SavePath("/accountSongIDs.json"); }

    void AddIDFirst(int _id);
    bool HasIdInFirst(int _id);
    // Empties the list without marking it; it is saved with the next change.
    void ClearData1() { data().FirstSongIDs.clear(); }
};
