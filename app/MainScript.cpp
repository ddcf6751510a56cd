#include "app/MainScript.h"

#include "app/GameStart.h"
#include "data/DataSave.h"
#include "engine/settings.h"

MainScript::Switches MainScript::Switches::FromSettings() {
    Switches s;
    // Each member's initial value is passed along as the fallback, for example true for
    // BulletTest.
    s.logEnabled = eng::Settings::Get("logEnabled", s.logEnabled);
    s.GoogleAdsTest = eng::Settings::Get("GoogleAdsTest", s.GoogleAdsTest);
    s.GoldTest = eng::Settings::Get("GoldTest", s.GoldTest);
    s.BulletTest = eng::Settings::Get("BulletTest", s.BulletTest);
    s.Invincible = eng::Settings::Get("Invincible", s.Invincible);
    s.FireBaseLog = eng::Settings::Get("FireBaseLog", s.FireBaseLog);
    return s;
}

// Uses the built-in switch values without reading the settings; a caller wanting those passes
// Switches::FromSettings().
MainScript::MainScript() : MainScript(Switches{}) {}

MainScript::MainScript(Switches s)
    : logEnabled(s.logEnabled),
      GoogleAdsTest(s.GoogleAdsTest),
      GoldTest(s.GoldTest),
      BulletTest(s.BulletTest),
      Invincible(s.Invincible),
      FireBaseLog(s.FireBaseLog) {}

void MainScript::Awake() { GameStart::Phase1(*this); }

void MainScript::Start() { GameStart::Phase2(); }

void MainScript::OnApplicationPause(bool paused) {
    // The rest of the background handling belongs to the run state machine: GameLogic's
    // handler receives `paused` here once the run state machine exists.
    if (paused) DataSave::Background();
}
