#pragma once
// The in-run screen: score, combo, progress with three stars, the coins the run would pay,
// the pause button and window, the start area, the guide hand, the hit and miss flashes and
// the outfit button. Its controller answers the screen's messages and is what the run calls.
#include <string>
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"
#include "engine/math.h"

namespace eng {
class Node;
class Text;
class Image;
class Button;
class Slider;
class Animator;
class RectTransform;
class PointerListener;
struct PointerEventData;
}  // namespace eng

class GameRunView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::GameRunView; }
    void InitCommponent() override;

    // The start area was touched.
    void GameStart(eng::PointerEventData& eventData);
    void PauseClick();
    void ContinueClick();
    void ENDClick();
    void SceneEquipClick();

    void Pause(bool boo);
    void SetPauseBtn(bool boo);
    void HideEquipBtn();
    void ShowEquipClick();
    void SetStartRayCast(bool _state);

    void SetScore(int num);
    void SetGold(int count);
    void SetStar(int count);
    void SetBar(float _value);
    void SetComboValue(int count, bool doing);
    void ComboDoing();
    void SetGuideState(bool _state);
    void ShowLight();
    void ShowMissLight();
    void CloseLight();
    void CloseMissLight();
    void HiedText(bool _state);
    void SetKX_UIEffect_Bar_001(bool boo);

    // Steps the combo swing and the flashes' timers (the controller calls it every frame).
    void Step(float seconds);

    // What the screen shows, for dumps and tests.
    const std::string& scoreText() const;
    const std::string& comboText() const;
    const std::string& goldText() const;
    int starsShown() const;
    bool pauseWindowShown() const;
    std::string pauseTallyText() const;
    bool guideShown() const;
    bool comboSwinging() const { return swingLeft_ > 0; }

    float comboZ = 10;   // the combo label's swing angle
    float _comboZ = 10;  // and its size

    eng::Text* scoreMesh = nullptr;
    eng::Image* startImage = nullptr;
    eng::PointerListener* start = nullptr;
    eng::Slider* PbProgressBar = nullptr;
    std::vector<eng::Node*> starFgs;  // "fg" of each star, in order
    eng::Node* barEffect = nullptr;   // the glow on the progress handle
    eng::Node* pauseBtn = nullptr;
    eng::Node* PauseWind = nullptr;
    eng::Text* pauseTally = nullptr;  // "PauseWind/tally": the run so far
    eng::Node* guide = nullptr;
    eng::Animator* handAni = nullptr;
    eng::RectTransform* light = nullptr;
    eng::RectTransform* missLight = nullptr;
    eng::Node* combo = nullptr;
    eng::Text* comboText_ = nullptr;
    eng::Text* comboValue = nullptr;
    eng::Button* equipBtn = nullptr;
    eng::Image* equipImage = nullptr;
    eng::Text* gold = nullptr;

private:
    float swingLeft_ = 0;  // s left of the combo swing
    eng::Vec3 swingFrom_{};
    float lightLeft_ = 0, missLightLeft_ = 0;  // s until each flash is parked again
};

class GameRunViewCtrl : public ViewCtrl<GameRunViewCtrl> {
public:
    GameRunViewCtrl();

    int nowGold = 0;       // the coin figure last shown
    float leftXPos = 260;  // half the design width less 100 (only the reticle aiming uses it)

    UIView _UIType() const override { return UIView::GameRunView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;

    void OpenFrom() override;
    void CloseFrom() override;
    void Reset();

    void PauseClick();
    void ContinueClick();
    void ENDClick();
    void SceneEquip();
    void GameStart();

    // On every counted hit: camera tilt, hit flash, score, coin figure.
    void HitLogic();
    void Shake();
    void ShowSuiPing();
    void RefeshGold();
    void SetBar(float barValue);
    void SetStar(int star);
    void SetComboValue(int count, bool doing);
    void SetGuideState(bool _state);
    void SetPauseBtn(bool boo);
    void Pause();
    void HidePauseWnd();
    void HiedText(bool _state);
    void ShowEquipClick(bool _state);

    GameRunView* view() const { return ViewAs<GameRunView>(); }

private:
    void Update(float ms);
};
