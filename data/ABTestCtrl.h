#pragma once
// The player's remote switches and A/B group: restored from the player record at start-up,
// replaced by the values fetched once per start when they arrive. The features read the
// switches (ExpertMd, EquipEt, CoinGt); the group names the player in analytics events.
#include <functional>
#include <string>

#include "core/Singleton.h"
#include "data/ABTest.h"

class ABTestCtrl : public Singleton<ABTestCtrl> {
public:
    static constexpr int kNoValue = 99;

    int ExpertMd = kNoValue;
    int BattlePs = kNoValue;  // kept; never fetched or read
    int EquipEt = kNoValue;
    int CoinGt = kNoValue;
    int Archive = kNoValue;
    int version = 0;
    ABTest m_ABTest = ABTest::Undefined;

    // This version as a number: "1.0.5" gives 105.
    static int VersionNumber(const std::string& dotted);

    // Start-up: the stored group and values.
    void InitABTestGroup();
    // Once per start, after the fetched values are activated; getValue reads a remote key.
    void InitABTestTwo(const std::function<int(const std::string&)>& getValue);
    void SetABTest(ABTest _aB);
    // "Archive" + version + "_" for the Archive group, else the group's name + "_".
    std::string ABTestString() const;
    // The group the switches make (the Archive rule first).
    static ABTest GroupFor(int archive, int version, int expertMd, int equipEt, int coinGt);

    // Enables the test panel when the remote "RemoteGM" names this version (set by the start-up).
    static inline std::function<void()> enableTestPanel;
    bool testPanelEnabled = false;
};
