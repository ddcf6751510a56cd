/*
 * Clears the shared references without destroying what they pointed at; a pointer added to the
 * struct needs its own line here, or it keeps its old address after a reset.
 */
#include "core/CommonComs.h"

void CommonComs::Reset() {
    MainObj = nullptr;
    MainScript = nullptr;
    MainCamera = nullptr;
    AudioObj = nullptr;
    AudioSour = nullptr;
    AudioShot = nullptr;
    Effect3DCamera = nullptr;
    UICamera = nullptr;
    CanvasRoot = nullptr;
    CanvasRectTran = nullptr;
    Reporter = nullptr;
    MainUIRoot = nullptr;
    SecondUIRoot = nullptr;
    TripleUIRoot = nullptr;
    UICanMoveRoot = nullptr;
    MainImage1 = nullptr;
    MainImage2 = nullptr;
    TipsImage = nullptr;
    CanMoveImage = nullptr;
    EffectRoot3D = nullptr;
    EffectRoot2D = nullptr;
}
