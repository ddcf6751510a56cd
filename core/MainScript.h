#pragma once
// The root object's component. Creating it runs start-up phase 1; the scene starting runs
// phase 2. Its switches are scene values (here: the settings file).
#include "engine/node.h"

class MainScript;

// Start-up and the pause of the application are the game's, above the foundation: the game's
// wiring registers what they do.
class IMainScriptListener {
public:
    virtual ~IMainScriptListener() = default;
    virtual void Awake(MainScript& root) = 0;  // start-up phase 1
    virtual void Start() = 0;                  // start-up phase 2
    virtual void OnApplicationPause(bool paused) = 0;
};

class MainScript : public eng::Component {
public:
    // Kept for the process (the wiring is code, not state); null runs nothing.
    static void SetListener(IMainScriptListener* listener);

    struct Switches {
        bool logEnabled = false;
        bool GoogleAdsTest = false;
        bool GoldTest = false;
        bool BulletTest = true;
        bool Invincible = false;
        bool FireBaseLog = true;
        static Switches FromSettings();
    };

    MainScript();
    explicit MainScript(Switches s);

    bool logEnabled;
    bool GoogleAdsTest;
    bool GoldTest;
    bool BulletTest;
    bool Invincible;
    bool FireBaseLog;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
};

// Marks its object to survive scene changes (the root and everything under it).
class DontDestoryOnLoadScript : public eng::Component {};
