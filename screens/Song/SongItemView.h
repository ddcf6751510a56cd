#pragma once
// One row of the song list: icon, name, author, corner badge, up to three stars, one action
// button (Play, Buy or Watch) and the preview state with its download mask over the icon.
// A row is re-bound to other songs as the list scrolls; binding sets every one of these.
#include <array>
#include <memory>

#include "engine/world.h"
#include "screens/common/ItemView.h"

namespace eng {
class Button;
class Image;
class Text;
struct Sprite;
}  // namespace eng

class SongItemView : public ItemView, public eng::Updatable {
public:
    enum class AuditionState { None = 0, Play = 1, Pause = 2 };
    static constexpr int kStarSlots = 3;

    int currentIndex = 0;
    int SongID = 0;
    int goldCost = 0;
    AuditionState auditionState = AuditionState::None;

    eng::Image* bg = nullptr;
    eng::Image* icon = nullptr;
    eng::Image* state = nullptr;
    eng::Image* mask = nullptr;
    eng::Text* name = nullptr;
    eng::Text* tips = nullptr;
    eng::Image* upRightTip = nullptr;
    eng::Button* playBtn = nullptr;
    eng::Image* playBtnImage = nullptr;
    eng::Button* BuyGoldBtn = nullptr;
    eng::Text* btn_Gold = nullptr;
    eng::Button* ADBtn = nullptr;
    eng::Button* BestRunBtn = nullptr;  // "Watch best run": a replay of the top score exists
    std::array<eng::Image*, kStarSlots> starBgs{};
    std::array<eng::Image*, kStarSlots> stars{};

    float selfPosx() const override { return 20; }

    // Finds the row's controls and hooks its buttons; once per row node.
    void Init(int index, int id);

    void SetUpRightTip(int isHot, int isNew, int isDifficulty);
    // The badge of a song the player imported (over any other).
    void SetMineTip();
    void Setbtn_Image(int isGet);
    // True: this row is not the current preview ("play" icon); false: it is ("stop").
    void SetState(bool notCurrent);
    void SetBg(const std::shared_ptr<const eng::Sprite>& sprite);
    void SetIcon(const std::shared_ptr<const eng::Sprite>& sprite);
    void SetName(const std::string& songName, const std::string& author);
    void SetPrice(int price);
    // Filled stars = count; the empty ones shown or hidden.
    void SetStars(int count, bool showEmpty);
    // "Watch best run" for that top score, when a replay of it exists (else hidden).
    void SetBestRun(int topScore);
    void ShowMask(float fill);
    void HideMask();

    // Holding an imported song's row asks whether to remove it.
    static constexpr float kLongPressSeconds = 0.8f;
    void EngineUpdate(float dt) override;
    void OnDestroy() override;

    void ClickPlaySong();
    void ClickBuyGold();
    void ClickAD();
    void Audition();
    void ClickBestRun();

    // What the row shows, for dumps and tests: "Play", "Buy", "Watch" or "" (none).
    const char* ActionName() const;
    int FilledStars() const;
    bool EmptyStarsShown() const;
    bool maskShown() const;
    bool bestRunShown() const;

private:
    eng::Button* bgButton_ = nullptr;
    float held_ = 0;            // s the row has been held
    bool longPressed_ = false;  // the release after a long press is not a tap
    int bestRunScore_ = 0;      // the top score whose replay the row offers
};
