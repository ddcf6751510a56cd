/*
 * Forwards the root component's start-up and pause calls to one registered listener, and carries
 * the switches copied in at construction. The listener has to be set before Awake runs, because a
 * call made without one is dropped and not repeated.
 */
#include "core/MainScript.h"

#include "engine/settings.h"

namespace {
// Not owned or deleted here, so the listener must stay alive until another one, or null, is set.
IMainScriptListener* gListener = nullptr;
}  // namespace

void MainScript::SetListener(IMainScriptListener* listener) { gListener = listener; }

// Each field's declared default is passed along as the second argument, which keeps the defaults
// in one place.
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

// Uses the struct's defaults and does not read the settings; callers wanting those pass
// FromSettings().
MainScript::MainScript() : MainScript(Switches{}) {}

MainScript::MainScript(Switches s)
    : logEnabled(s.logEnabled),
      GoogleAdsTest(s.GoogleAdsTest),
      GoldTest(s.GoldTest),
      BulletTest(s.BulletTest),
      Invincible(s.Invincible),
      FireBaseLog(s.FireBaseLog) {}

void MainScript::Awake() {
    if (gListener) gListener->Awake(*this);
}

void MainScript::Start() {
    if (gListener) gListener->Start();
}

void MainScript::OnApplicationPause(bool paused) {
    // The run state machine writes the saves and pauses a run.
    if (gListener) gListener->OnApplicationPause(paused);
}
