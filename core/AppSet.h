#pragma once
// Device-dependent settings fixed at start.
#include <string>

enum class MemorySize { None = 0, LessOne = 1, LessThree = 2, MoreThree = 3 };

const char* MemorySizeName(MemorySize m);

class AppSet {
public:
    static MemorySize memorySize;
    static bool IsExcludedDevice;
    static bool IsInfinityDisplay;
    static float DownDis;
    static float Score;

    static void AppConstSet();
    static void QuilatySet();
    // The memory class and frame rate for a machine with this much memory.
    static MemorySize ClassFor(int memoryMB);
    static int FrameRateFor(MemorySize m);
    static void Reset();
};

class AppLayers {
public:
    static unsigned UI, HideUI, Effect3D, Default, Effect2D;
    static int UILayer, HideUILayer, Effect3DLayer, DefaultLayer, Effect2DLayer;
    static void InitLayers();
};

class SceneConst {
public:
    static float PanDingXianZ() { return _xianZ; }
    static void SetPanDingXianZ(float z) { _xianZ = z; }
    static void Reset();  // back to the start-up value
    static constexpr float leftPosX = 23.5f;
    static constexpr float rightPosX = 26.5f;

private:
    static float _xianZ;
};
