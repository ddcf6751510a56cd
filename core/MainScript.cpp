#include "core/MainScript.h"

#include "app/GameStart.h"
#include "engine/settings.h"
#include "gameplay/GameLogic.h"

MainScript::Switches MainScript::Switches::FromSettings() {
    Switches s;
    s.logEnabled = eng::Settings::Get("logEnabled", s.logEnabled);
    s.GoogleAdsTest = eng::Settings::Get("GoogleAdsTest", s.GoogleAdsTest);
    s.GoldTest = eng::Settings::Get("GoldTest", s.GoldTest);
    s.BulletTest = eng::Settings::Get("BulletTest", s.BulletTest);
    s.Invincible = eng::Settings::Get("Invincible", s.Invincible);
    s.FireBaseLog = eng::Settings::Get("FireBaseLog", s.FireBaseLog);
    return s;
}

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
    // The run state machine writes the saves and pauses a run.
    GameLogic::Instance().OnApplicationPause(paused);
}
