#pragma once
// What the run tells the screens above it: the in-run screen's bar, stars, combo and guide,
// and the screens a run opens and closes. The game's wiring registers the one implementation;
// with none registered (a test of the run alone) nothing is told.
#include <optional>

#include "engine/math.h"

class IRunScreens {
public:
    virtual ~IRunScreens() = default;

    // The in-run screen (GameRunViewCtrl).
    virtual void OpenHud() = 0;
    virtual void CloseHud() = 0;
    virtual void SetGuideState(bool state) = 0;
    virtual void SetPauseBtn(bool on) = 0;
    virtual void HiedText(bool state) = 0;
    virtual void PauseHud() = 0;
    virtual void SetBar(float value) = 0;
    virtual void SetStar(int star) = 0;
    virtual void Shake() = 0;
    virtual void ShowSuiPing() = 0;
    virtual void RefeshGold() = 0;
    virtual void HitLogic() = 0;
    virtual void SetComboValue(int count, bool doing) = 0;

    // The screens around a run.
    virtual void CloseMainMenuIfOpen() = 0;  // only when the main menu exists
    virtual void OpenMainMenuAndSongs() = 0;
    virtual void OpenResults() = 0;
    virtual void ResultsRunReady() = 0;
    virtual void OpenDied() = 0;
    virtual void CloseDiedIfOpen() = 0;  // only when the death dialog exists
    virtual void OpenFirstDied() = 0;
    virtual void OpenMiss() = 0;
    virtual void PlayMenuMusic() = 0;
    // A quick second back press: the quit confirmation.
    virtual void OpenQuitDialog() = 0;
    // Closes the dialog on top (the quit dialog as its "No" does), if one is open.
    virtual bool CloseTopDialog() = 0;
    // The in-run outfit picker is up (the start guide waits for it).
    virtual bool OutfitPickerOpen() = 0;
    // The main menu's coin counter, when the main menu exists.
    virtual std::optional<eng::Vec2> CoinCounterPos() = 0;

    // Advertising: the interstitial a run prepares before its results.
    virtual void PreloadInterstitial() = 0;

    // Kept for the process (the wiring is code, not state).
    static void Register(IRunScreens* screens);
    // The registered screens, or one that tells nothing.
    static IRunScreens& Get();
};

inline IRunScreens& RunScreens() { return IRunScreens::Get(); }
