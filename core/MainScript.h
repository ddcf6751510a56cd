#pragma once
// The root object's component. Creating it runs start-up phase 1; the scene starting runs
// phase 2. Its switches are scene values (here: the settings file).
#include "engine/node.h"

class MainScript : public eng::Component {
public:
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
