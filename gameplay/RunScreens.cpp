/*
 * Holds the one pointer through which a run reaches its screens. It starts at an implementation
 * that does nothing, so callers of RunScreens() need no null check.
 */
#include "gameplay/RunScreens.h"

namespace {

class NoScreens final : public IRunScreens {
public:
    void OpenHud() override {}
    void CloseHud() override {}
    void SetGuideState(bool) override {}
    void SetPauseBtn(bool) override {}
    void HiedText(bool) override {}
    void PauseHud() override {}
    void SetBar(float) override {}
    void SetStar(int) override {}
    void Shake() override {}
    void ShowSuiPing() override {}
    void RefeshGold() override {}
    void HitLogic() override {}
    void SetComboValue(int, bool) override {}
    void CloseMainMenuIfOpen() override {}
    void OpenMainMenuAndSongs() override {}
    void OpenResults() override {}
    void ResultsRunReady() override {}
    void OpenDied() override {}
    void CloseDiedIfOpen() override {}
    void OpenFirstDied() override {}
    void OpenMiss() override {}
    void PlayMenuMusic() override {}
    void OpenQuitDialog() override {}
    // The calls with a result answer as if no dialog, picker or main menu existed.
    bool CloseTopDialog() override { return false; }
    bool OutfitPickerOpen() override { return false; }
    std::optional<eng::Vec2> CoinCounterPos() override { return std::nullopt; }
    void PreloadInterstitial() override {}
};

NoScreens gNone;
// Not an owner: a registered object must outlive its registration.
IRunScreens* gScreens = &gNone;

}  // namespace

// Passing null goes back to the silent implementation, which keeps Get() valid.
void IRunScreens::Register(IRunScreens* screens) { gScreens = screens ? screens : &gNone; }

IRunScreens& IRunScreens::Get() { return *gScreens; }
