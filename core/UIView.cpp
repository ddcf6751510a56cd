/*
 * Holds the fixed table of screens and answers lookups by id and by name. An id is used directly
 * as the row index, while a name is searched for row by row, so the first depends on the order of
 * the rows and the second on their spelling. An id outside the table falls back to the None row;
 * an unknown name gives an empty optional instead.
 */
#include "core/UIView.h"

namespace {
// Row i must describe the id whose value is i, because InfoOf indexes without looking at the id
// field: DiedView is 8 and stands ninth. A row inserted in the middle without renumbering the enum
// would shift every later screen. A new screen needs its enum member, its row and a higher
// kUIViewCount together: one row too many does not compile, one too few leaves a zeroed last row
// whose null name UIViewFromName would then compare. The rows with an empty path also have no
// root.
constexpr UIViewInfo kViews[kUIViewCount] = {
    {UIView::None, "None", "", UIRootKind::None},
    {UIView::MainView, "MainView", "Prefabs/UI/MainUI/MainView", UIRootKind::Main},
    {UIView::SongView, "SongView", "Prefabs/UI/SongUI/SongView", UIRootKind::Main},
    {UIView::StartView, "StartView", "", UIRootKind::None},
    {UIView::StoreView, "StoreView", "", UIRootKind::None},
    {UIView::SettingView, "SettingView", "Prefabs/UI/SetUI/SettingView", UIRootKind::Main},
    {UIView::SwitchsView, "SwitchsView", "", UIRootKind::None},
    {UIView::GameRunView, "GameRunView", "Prefabs/UI/GameRun/GameRunView", UIRootKind::Main},
    {UIView::DiedView, "DiedView", "Prefabs/UI/GameOver/DiedView", UIRootKind::Second},
    {UIView::SongInforView, "SongInforView", "Prefabs/UI/GameOver/SongInforView", UIRootKind::Second},
    {UIView::AccountsView, "AccountsView", "Prefabs/UI/GameOver/AccountsView", UIRootKind::Second},
    {UIView::AdsLoadView, "AdsLoadView", "Prefabs/UI/Tips/AdsLoad", UIRootKind::Triple},
    {UIView::SensitivitySetView, "SensitivitySetView", "Prefabs/UI/Tips/SensitivitySet", UIRootKind::Second},
    {UIView::LanguageView, "LanguageView", "Prefabs/UI/Language/Language", UIRootKind::Main},
    {UIView::SingInView, "SingInView", "Prefabs/UI/SingIn/SingIn", UIRootKind::Second},
    {UIView::QuitView, "QuitView", "Prefabs/UI/Tips/Quit", UIRootKind::Triple},
    {UIView::CoinsView, "CoinsView", "Prefabs/UI/Tips/Coins", UIRootKind::Second},
    {UIView::EquipCoinsView, "EquipCoinsView", "Prefabs/UI/Tips/EquipCoin", UIRootKind::Second},
    {UIView::LoadingMp3View, "LoadingMp3View", "Prefabs/UI/Tips/LoadingMp3", UIRootKind::Triple},
    {UIView::TipsView, "TipsView", "Prefabs/UI/Tips/Tips", UIRootKind::Triple},
    {UIView::LoadingView, "LoadingView", "Prefabs/UI/Loading/Loading", UIRootKind::Main},
    {UIView::EquipView, "EquipView", "Prefabs/UI/EquipUI/EquipView", UIRootKind::Main},
    {UIView::GradeView, "GradeView", "Prefabs/UI/GradeUI/GradeView", UIRootKind::Main},
    {UIView::SceneEquipView, "SceneEquipView", "Prefabs/UI/GameRun/SceneEquipView", UIRootKind::Main},
    {UIView::PatternView, "PatternView", "Prefabs/UI/GameRun/PatternView", UIRootKind::Triple},
    {UIView::PatternView1, "PatternView1", "Prefabs/UI/GameRun/PatternView1", UIRootKind::Triple},
    {UIView::GMView, "GMView", "Prefabs/UI/GMView/GMView", UIRootKind::Triple},
    {UIView::MissView, "MissView", "Prefabs/UI/GameOver/MissView", UIRootKind::Second},
    {UIView::FirstDiedView, "FirstDiedView", "Prefabs/UI/GameOver/FirstDiedView", UIRootKind::Triple},
    {UIView::ABView, "ABView", "Prefabs/UI/ABUI/ABView", UIRootKind::Second},
    {UIView::FirstDifficultyView, "FirstDifficultyView", "Prefabs/UI/GameOver/FirstDifficultyView", UIRootKind::Triple},
    {UIView::ImportView, "ImportView", "Prefabs/UI/Tips/Import", UIRootKind::Triple},
    {UIView::CalibrationView, "CalibrationView", "Prefabs/UI/Tips/Calibration", UIRootKind::Second},
};
}  // namespace

const UIViewInfo& InfoOf(UIView v) {
    const int i = static_cast<int>(v);
    // Covers integers cast to UIView: -1 or 33 gives row 0, with the name "None", an empty path
    // and no root. The reference points into the static table, so callers may keep it.
    return i >= 0 && i < kUIViewCount ? kViews[i] : kViews[0];
}

const char* UIViewName(UIView v) { return InfoOf(v).name; }

// The match is exact and case-sensitive. "None" is a row like the others, so it returns
// UIView::None, which is not the same answer as no match.
std::optional<UIView> UIViewFromName(std::string_view name) {
    for (const auto& v : kViews)
        if (name == v.name) return v.id;
    return std::nullopt;
}
