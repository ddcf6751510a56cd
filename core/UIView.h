#pragma once
// Screen ids, with each screen's template and the canvas root it is placed under.
#include <optional>
#include <string_view>

enum class UIView {
    None = 0,
    MainView = 1,
    SongView = 2,
    StartView = 3,
    StoreView = 4,
    SettingView = 5,
    SwitchsView = 6,
    GameRunView = 7,
    DiedView = 8,
    SongInforView = 9,
    AccountsView = 10,
    AdsLoadView = 11,
    SensitivitySetView = 12,
    LanguageView = 13,
    SingInView = 14,
    QuitView = 15,
    CoinsView = 16,
    EquipCoinsView = 17,
    LoadingMp3View = 18,
    TipsView = 19,
    LoadingView = 20,
    EquipView = 21,
    GradeView = 22,
    SceneEquipView = 23,
    PatternView = 24,
    PatternView1 = 25,
    GMView = 26,
    MissView = 27,
    FirstDiedView = 28,
    ABView = 29,
    FirstDifficultyView = 30,
    // Importing a player's own file, and removing an imported song.
    ImportView = 31,
    // Finding the audio offset (from the settings).
    CalibrationView = 32,
};

// Which screen root a view goes under (the roots themselves are CommonComs'.)
enum class UIRootKind { None, Main, Second, Triple };

struct UIViewInfo {
    UIView id;
    const char* name;  // the member's name, which is also the view class's name
    const char* path;  // template resource path; empty when the id has no view
    UIRootKind root;
};

const UIViewInfo& InfoOf(UIView v);
const char* UIViewName(UIView v);
std::optional<UIView> UIViewFromName(std::string_view name);
inline constexpr int kUIViewCount = 33;
