#pragma once
// Behind the menus: two full-screen pictures that cross-fade as the song list scrolls, the
// ornaments drifting between them, the empty 3-D scene, and the menu music.
#include <memory>

#include "core/Singleton.h"

namespace eng {
class AudioClip;
}
class MainBGEffect;

class MainBGViewCtrl : public Singleton<MainBGViewCtrl> {
public:
    MainBGEffect* mainBGEffect = nullptr;
    std::shared_ptr<eng::AudioClip> BGClip;

    void AfterCreate() override;
    void Open();
    void Close();
    // Pictures "bg<index>" and "bg<index + 1, or 0>" of the main atlas.
    void ChangeSprite(int index);
    // First picture at alpha, second at 1 − alpha.
    void SetAlpha(float alpha);
    void PlayBGMusic();

private:
    bool loading_ = false;  // the menu music is being read
};
