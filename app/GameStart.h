#pragma once
// Start-up in two phases, in a fixed order.
class MainScript;

class GameStart {
public:
    // Phase 1: when MainScript is created, before any other game code.
    static void Phase1(MainScript& script);
    static void AddScripts();
    // Phase 2: when the scene starts, before the first frame.
    static void Phase2();
    static void AddRoot();
    static void CreateMainImage();
    static void SpecialRoot();
    static void InitSDK();
    static void InitDefaultWind();
    static void CheckNoviceGuide();
    static void InitScript();
    // Not part of start-up: attaches the test panel's commands and shows the log viewer.
    static void InitGM();
};
