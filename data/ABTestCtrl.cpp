/*
 * Works out the player's A/B group and keeps the player record in step with it. InitABTestGroup
 * has to run first: it loads the stored switches and the version number that InitABTestTwo
 * compares with and falls back on. InitABTestTwo then lays the fetched values over them, derives
 * the group and stores it.
 */
#include "data/ABTestCtrl.h"

#include "core/AppConstant.h"
#include "data/UserData.h"
#include "engine/log.h"

// Digits are appended and everything else is skipped, so the result suits tests for equality, not
// order: "1.0.10" gives 1010 but "1.1.0" only 110. A string without digits gives 0.
int ABTestCtrl::VersionNumber(const std::string& dotted) {
    int n = 0;
    for (char c : dotted)
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    return n;
}

void ABTestCtrl::InitABTestGroup() {
    UserDataCtrl& user = UserDataCtrl::Instance();
    SetABTest(user.GetABString());
    const UserData& d = user.data();
    Archive = d.Archive;
    ExpertMd = d.ExpertMd;
    EquipEt = d.EquipEt;
    CoinGt = d.CoinGt;
    version = VersionNumber(AppConstant::Version);
}

ABTest ABTestCtrl::GroupFor(int archive, int version, int expertMd, int equipEt, int coinGt) {
    // Outranks the switches. With version 105, an archive of 99 gives Archive whatever the others
    // hold; an archive of 105 with only coinGt at 1 gives CoinGt. Two switches at 1, or one still
    // at 99, end in Undefined.
    if (archive != version) return ABTest::Archive;
    if (expertMd == 0 && equipEt == 0 && coinGt == 0) return ABTest::Base;
    if (expertMd == 0 && equipEt == 0 && coinGt == 1) return ABTest::CoinGt;
    if (expertMd == 0 && equipEt == 1 && coinGt == 0) return ABTest::EquipEt;
    if (expertMd == 1 && equipEt == 0 && coinGt == 0) return ABTest::ExpertMd;
    return ABTest::Undefined;
}

void ABTestCtrl::InitABTestTwo(const std::function<int(const std::string&)>& getValue) {
    const int remoteGM = getValue("RemoteGM");
    if (remoteGM == version) {
        testPanelEnabled = true;
        if (enableTestPanel) enableTestPanel();
    }
    UserDataCtrl& user = UserDataCtrl::Instance();
    // A key the service does not define reads as 99 and keeps what an earlier start stored.
    const struct {
        const char* key;
        int ABTestCtrl::*field;
        bool (UserDataCtrl::*store)(int);
    } keys[] = {{"Archive", &ABTestCtrl::Archive, &UserDataCtrl::SetArchive},
                {"ExpertMd", &ABTestCtrl::ExpertMd, &UserDataCtrl::SetExpertMd},
                {"EquipEt", &ABTestCtrl::EquipEt, &UserDataCtrl::SetEquipEt},
                {"CoinGt", &ABTestCtrl::CoinGt, &UserDataCtrl::SetCoinGt}};
    for (const auto& k : keys) {
        const int v = getValue(k.key);
        if (v == kNoValue) continue;
        (user.*k.store)(v);
        this->*k.field = v;
    }
    // Works from the members, not the fetched values, so a key the service left out still counts
    // with its stored value.
    const ABTest group = GroupFor(Archive, version, ExpertMd, EquipEt, CoinGt);
    if (group == ABTest::ExpertMd) user.RefeshThreeStar();
    SetABTest(group);
    eng::Log::Warning("RemoteGM_" + std::to_string(remoteGM) + "Archive_" + std::to_string(Archive));
    eng::Log::Warning("EquipEt_" + std::to_string(EquipEt) + "CoinGt_" + std::to_string(CoinGt) + "ExpertMd_" +
                      std::to_string(ExpertMd));
}

void ABTestCtrl::SetABTest(ABTest _aB) {
    m_ABTest = _aB;
    // Member and record change together, so InitABTestGroup also writes back the group it has just
    // read.
    UserDataCtrl::Instance().SetABString(_aB);
}

std::string ABTestCtrl::ABTestString() const {
    if (m_ABTest == ABTest::Archive) return "Archive" + std::to_string(version) + "_";
    return std::string(ABTestName(m_ABTest)) + "_";
}
